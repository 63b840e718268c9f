// The handout's layout as SVG, a document a page: what the page prints, from the same
// layout as the PDF.
#include <cstdio>

#include "export/worksheet.h"

namespace tempora {

namespace {

// Numbers as the layout has them, to two decimals: enough for a point.
std::string n(double v) {
    char s[32];
    std::snprintf(s, sizeof s, "%.2f", v);
    // "%.2f" writes a point and two digits, so stripping zeros stops at the point at the latest:
    // 100 goes "100.00", "100.", "100", and 12.5 goes "12.50", "12.5".
    std::string t = s;
    while (t.back() == '0') t.pop_back();
    if (t.back() == '.') t.pop_back();
    // A small negative such as -0.001 prints as "-0.00" and is stripped to "-0"; it is written as
    // plain zero.
    return t == "-0" ? "0" : t;
}

std::string grey(double g) {
    // Adding 0.5 rounds to the nearest level: 0.88 gives 224.9, cut to 224, "#E0E0E0". g has to
    // lie within 0 to 1, so that each part takes two digits and the text fits s.
    const int v = static_cast<int>(g * 255 + 0.5);
    char s[8];
    std::snprintf(s, sizeof s, "#%02X%02X%02X", v, v, v);
    return s;
}

std::string escaped(const std::string& s) {
    std::string out;
    // Quotes stay as they are, so the result suits text between tags, not an attribute's value.
    // UTF-8 passes through whole, since no byte of a longer character equals one of these three.
    for (char c : s) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else out += c;
    }
    return out;
}

void add(std::string& svg, const HandoutItem& i) {
    switch (i.kind) {
    case HandoutItem::Kind::Box:
        svg += "<rect x=\"" + n(i.x) + "\" y=\"" + n(i.y) + "\" width=\"" + n(i.x2) + "\" height=\"" + n(i.y2) +
               "\" fill=\"" + grey(i.grey) + "\"/>\n";
        break;
    case HandoutItem::Kind::Line:
        svg += "<line x1=\"" + n(i.x) + "\" y1=\"" + n(i.y) + "\" x2=\"" + n(i.x2) + "\" y2=\"" + n(i.y2) +
               "\" stroke=\"" + grey(i.grey) + "\" stroke-width=\"" + n(i.lineWidth) + "\"/>\n";
        break;
    case HandoutItem::Kind::Text: {
        // Indexed by the Anchor value, so the order has to be that of the enum: Start, Middle,
        // End.
        static const char* const anchors[] = {"start", "middle", "end"};
        svg += std::string("<text x=\"") + n(i.x) + "\" y=\"" + n(i.y) + "\" class=\"" + (i.mono ? "m" : "s") +
               "\" font-size=\"" + n(i.size) + "\"" + (i.bold ? " font-weight=\"bold\"" : "") +
               (i.anchor != HandoutItem::Anchor::Start
                    ? std::string(" text-anchor=\"") + anchors[static_cast<int>(i.anchor)] + "\""
                    : std::string()) +
               (i.grey != 0 ? " fill=\"" + grey(i.grey) + "\"" : std::string()) + ">" + escaped(i.text) +
               "</text>\n";
        break;
    }
    }
}

} // namespace

std::vector<std::string> worksheetSvgPages(const Worksheet& sheet) {
    const Handout h = layOutHandout(sheet);
    std::vector<std::string> pages;
    for (std::size_t k = 0; k < h.pages.size(); ++k) {
        // The viewBox repeats the size without a unit, so one user unit is one point and the
        // layout's coordinates need no scaling.
        std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + n(HandoutWidth) + "pt\" height=\"" +
                          n(HandoutHeight) + "pt\" viewBox=\"0 0 " + n(HandoutWidth) + " " + n(HandoutHeight) +
                          "\">\n<title>" + escaped(h.documentTitle) +
                          (h.pages.size() > 1 ? ", page " + std::to_string(k + 1) : std::string()) +
                          "</title>\n"
                          "<style>.m{font-family:'DejaVu Sans Mono',monospace;white-space:pre}"
                          ".s{font-family:'DejaVu Sans',sans-serif;white-space:pre}</style>\n"
                          "<rect width=\"100%\" height=\"100%\" fill=\"#FFFFFF\"/>\n";
        // Later elements paint over earlier ones, so the white ground comes first and the items
        // keep the layout's order.
        for (const HandoutItem& item : h.pages[k]) add(svg, item);
        pages.push_back(svg + "</svg>\n");
    }
    return pages;
}

} // namespace tempora
