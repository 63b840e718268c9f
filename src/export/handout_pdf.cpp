// The handout's layout drawn by cairo into PDF bytes, in fonts fontconfig finds.
#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <cstdlib>

#include "export/worksheet.h"

namespace tempora {

namespace {

// Cairo and fontconfig keep the fonts they found until the end of the process; given back
// then, so a leak checker sees only what was really lost.
void releaseFontsAtExit() {
    static const bool registered = [] {
        std::atexit([] {
            cairo_debug_reset_static_data();
            FcFini();
        });
        return true;
    }();
    (void)registered;
}

cairo_status_t append(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

void draw(cairo_t* cr, const HandoutItem& i) {
    cairo_set_source_rgb(cr, i.grey, i.grey, i.grey);
    switch (i.kind) {
    case HandoutItem::Kind::Box:
        cairo_rectangle(cr, i.x, i.y, i.x2, i.y2);
        cairo_fill(cr);
        break;
    case HandoutItem::Kind::Line:
        cairo_set_line_width(cr, i.lineWidth);
        cairo_move_to(cr, i.x, i.y);
        cairo_line_to(cr, i.x2, i.y2);
        cairo_stroke(cr);
        break;
    case HandoutItem::Kind::Text: {
        cairo_select_font_face(cr, i.mono ? "DejaVu Sans Mono" : "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                               i.bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr, i.size);
        double x = i.x;
        if (i.anchor != HandoutItem::Anchor::Start) {
            cairo_text_extents_t e;
            cairo_text_extents(cr, i.text.c_str(), &e);
            x -= i.anchor == HandoutItem::Anchor::Middle ? e.x_advance / 2 : e.x_advance;
        }
        cairo_move_to(cr, x, i.y);
        cairo_show_text(cr, i.text.c_str());
        break;
    }
    }
}

} // namespace

std::string worksheetPdf(const Worksheet& sheet, std::string& error) {
    const Handout h = layOutHandout(sheet);
    releaseFontsAtExit();
    std::string pdf;
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(append, &pdf, HandoutWidth, HandoutHeight);
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, h.documentTitle.c_str());
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "tempora-script");
    // No creation date: the same sheet is the same bytes, so an exam's files can be made
    // again from their seed and compared.
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATE_DATE, "");
    cairo_t* cr = cairo_create(surface);
    for (const std::vector<HandoutItem>& page : h.pages) {
        for (const HandoutItem& item : page) draw(cr, item);
        cairo_show_page(cr);
    }
    const cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    const cairo_status_t finished = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS || finished != CAIRO_STATUS_SUCCESS) {
        error = std::string("cairo: ") + cairo_status_to_string(status != CAIRO_STATUS_SUCCESS ? status : finished);
        return {};
    }
    return pdf;
}

} // namespace tempora
