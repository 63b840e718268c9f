// The Run screen: timeline, state diagram, list boxes, arrows and status boxes.
//
// Index: drawRunScreen (the whole screen, once per Run); the five list boxes; the five
// arrows; drawStatusBoxes; showCycleAndQuantum. Coordinates are relative to the Run
// viewport (10,30)-(630,450).
#include <string>

#include "app/shell.h"
#include "model/scheduler_model.h"
#include "platform/platform.h"
#include "run/run.h"

namespace tempora {

namespace {

constexpr int Blue = 1;

constexpr int AxisLeft = 20;
constexpr int AxisRight = 600;
constexpr int AxisY = 50;
constexpr int QuantumTickTop = 30;
constexpr int CycleTickTop = 55;
constexpr int CycleTickBottom = 68;
constexpr int CycleNumberShift = 5; // the cycle number stands just right of its tick
constexpr int CycleNumberY = 60;

struct Ellipse {
    int x, y;
};
constexpr Ellipse ReadyEllipse{150, 150};
constexpr Ellipse RunningEllipse{470, 150};
constexpr Ellipse SleepEllipse{310, 300};
constexpr int EllipseRadius = 80;

struct Caption {
    int x, y;
    const char* text;
};

constexpr Caption ReadyCaptions[] = {
    {123, 200, "GATA DE "}, {120, 210, "EXECUTIE"}, {125, 78, "Procese"}, {120, 88, "sincrone"}};
constexpr Caption RunningCaptions[] = {
    {440, 200, "EXECUTIE"}, {420, 108, "Proces:"}, {403, 140, "Primitiva apelata"}};
constexpr Caption SleepCaptions[] = {{287, 360, "REPAUS"},
                                     {280, 233, "Procese "},
                                     {275, 243, "sincrone"},
                                     {242, 295, "Procese asincrone"}};

struct Rect {
    int x1, y1, x2, y2;
};

// A box is a panel-coloured inside with its outline one pixel further out.
struct FramedBox {
    Rect inside;
    Rect outline;
};
constexpr FramedBox SyncReadyFrame{{102, 102, 198, 118}, {100, 100, 200, 120}};
constexpr FramedBox AsyncQueue0Frame{{102, 152, 198, 168}, {100, 150, 200, 170}};
constexpr FramedBox AsyncQueue1Frame{{102, 177, 198, 193}, {100, 175, 200, 195}};
constexpr FramedBox RunningBox{{492, 102, 513, 118}, {490, 100, 515, 120}};
constexpr FramedBox PrimitiveBox{{412, 162, 528, 178}, {410, 160, 530, 180}};
constexpr FramedBox SyncSleepFrame{{257, 262, 360, 278}, {255, 260, 362, 280}};
constexpr FramedBox AsyncSleepFrame{{257, 322, 360, 338}, {255, 320, 362, 340}};

struct ListBox {
    ProcessList SchedulerModel::*list;
    Rect inside;
    int firstX; // slot k is written at firstX + 20k
    int y;
    bool writesTen; // asynchronous lists can hold process 10
};

constexpr int SlotPitch = 20;
constexpr int TenShift = 3; // "10" stands this much left of a single digit

// clang-format off
constexpr ListBox SyncReadyBox  {&SchedulerModel::syncReadyList,  {102, 102, 198, 118},  85, 107, false};
constexpr ListBox AsyncQueue0Box{&SchedulerModel::asyncQueue0,    {102, 152, 198, 168},  85, 157, true};
constexpr ListBox AsyncQueue1Box{&SchedulerModel::asyncQueue1,    {102, 177, 198, 193},  85, 182, true};
constexpr ListBox SyncSleepBox  {&SchedulerModel::syncSleepList,  {257, 262, 360, 278}, 240, 267, false};
constexpr ListBox AsyncSleepBox {&SchedulerModel::asyncSleepList, {257, 322, 360, 338}, 240, 327, true};
// clang-format on

struct Point {
    int x, y;
};

struct Arrow {
    int width;
    Point from, to; // the shaft
    Point barb1, barb2;
    Point tip;
    Point label;
};

// clang-format off
// Width; shaft; the two barbs, each drawn to the tip; tip; label.
constexpr Arrow ScipArrow       {3, {213, 100}, {407, 100}, {219, 97},  {219, 103}, {213, 100}, {215, 90}};
constexpr Arrow WaitReactivArrow{1, {230, 150}, {390, 150}, {236, 147}, {236, 153}, {230, 150}, {232, 140}};
constexpr Arrow DispatchArrow   {3, {213, 200}, {407, 200}, {400, 197}, {400, 203}, {407, 200}, {215, 190}};
constexpr Arrow ExitArrow       {1, {470, 230}, {390, 310}, {395, 300}, {400, 305}, {390, 310}, {405, 250}};
constexpr Arrow ActivArrow      {1, {150, 230}, {230, 310}, {160, 235}, {155, 240}, {150, 230}, {185, 250}};
// clang-format on

constexpr int ArrowRestColour = 7;
constexpr const char* ScipLabel = "          SCIP";
constexpr const char* WaitReactivLabel = "     WAIT,REACTIV";
constexpr const char* DispatchLabel = " SCIP,EXIT,WAIT,REACTIV";
constexpr const char* ActivLabel = "ACTIV";
constexpr const char* ExitLabel = "EXIT";

struct StatusBox {
    Rect fill;
    Rect outline;
    Caption caption;
};
constexpr StatusBox CycleBox{{50, 390, 120, 410}, {48, 388, 122, 412}, {52, 395, "Ciclu:"}};
constexpr StatusBox QuantumBox{{140, 390, 220, 410}, {138, 388, 222, 412}, {142, 395, "Cuanta:"}};
constexpr StatusBox ModeBox{{410, 390, 560, 410}, {408, 388, 562, 412}, {412, 395, "Mod lucru:"}};
constexpr Point ModeTextAt{500, 395};

// Where showCycleAndQuantum writes its two digits, over a blue patch.
constexpr Rect CycleValue{105, 395, 115, 405};
constexpr Rect QuantumValue{205, 395, 215, 405};

void fill(const Rect& r) {
    fillBar(r.x1, r.y1, r.x2, r.y2);
}
void outline(const Rect& r) {
    drawRectangle(r.x1, r.y1, r.x2, r.y2);
}

void write(const Caption& c) {
    drawText(c.x, c.y, c.text);
}

// A value v stands on screen as the character with code v + 48; the empty slot (-48)
// thus writes code 0, which paints nothing.
std::string valueText(int v) {
    return std::string(1, static_cast<char>(v + 48));
}

void drawPanelBox(const FramedBox& box) {
    setFill(SolidFill, colours.panelColour);
    fill(box.inside);
    outline(box.outline);
}

void drawListBox(const ListBox& box) {
    setFill(SolidFill, colours.panelColour);
    fill(box.inside);
    const ProcessList& list = model.*box.list;
    for (int k = 1; k <= ListSlots; ++k) {
        int x = box.firstX + SlotPitch * k;
        if (box.writesTen && list[k] >= 10)
            drawText(x - TenShift, box.y, "10");
        else
            drawText(x, box.y, valueText(list[k]));
    }
}

void drawArrow(const Arrow& a, std::int16_t colour, std::string_view label) {
    label = label.substr(0, MaxTextLength);
    setDrawColour(colour);
    setLineWidth(a.width);
    drawLine(a.from.x, a.from.y, a.to.x, a.to.y);
    drawLine(a.barb1.x, a.barb1.y, a.tip.x, a.tip.y);
    drawLine(a.barb2.x, a.barb2.y, a.tip.x, a.tip.y);
    drawText(a.label.x, a.label.y, label);
    setDrawColour(colours.panelTextColour);
}

void drawStatusBox(const StatusBox& box) {
    setFill(SolidFill, Blue);
    fill(box.fill);
    outline(box.outline);
    write(box.caption);
}

void drawTimeline() {
    drawLine(AxisLeft, AxisY, AxisRight, AxisY);
    int quanta = model.cycleCount * model.quantaPerCycle;
    model.cellWidth = static_cast<std::int16_t>((AxisRight - AxisLeft) / quanta);
    int w = model.cellWidth;
    for (int i = 0; i <= quanta; ++i)
        drawLine(AxisLeft + i * w, AxisY, AxisLeft + i * w, QuantumTickTop);
    int cycleWidth = w * model.quantaPerCycle;
    for (int i = 0; i <= model.cycleCount; ++i) {
        int x = AxisLeft + i * cycleWidth;
        drawLine(x, CycleTickTop, x, CycleTickBottom);
        if (i < model.cycleCount) drawText(x + CycleNumberShift, CycleNumberY, valueText(i));
    }
}

} // namespace

void drawRunScreen() {
    drawTimeline();

    // The ellipses take the fill pattern left in force, in blue.
    FillSettings fillInfo = getFill();
    setFill(fillInfo.pattern, Blue);
    for (const Ellipse& e : {ReadyEllipse, RunningEllipse, SleepEllipse})
        paintEllipse(e.x, e.y, EllipseRadius, EllipseRadius);

    for (const Caption& c : ReadyCaptions)
        write(c);
    drawPanelBox(SyncReadyFrame);
    drawSyncReadyBox();

    drawText(82, 130, "Procese asincrone");
    drawText(83, 155, "0:");
    drawPanelBox(AsyncQueue0Frame);
    drawAsyncQueue0Box();
    drawText(83, 180, "1:");
    drawPanelBox(AsyncQueue1Frame);
    drawAsyncQueue1Box();

    write(RunningCaptions[0]);
    write(RunningCaptions[1]);
    drawPanelBox(RunningBox);
    write(RunningCaptions[2]);
    drawPanelBox(PrimitiveBox);

    write(SleepCaptions[0]);
    write(SleepCaptions[1]);
    write(SleepCaptions[2]);
    drawPanelBox(SyncSleepFrame);
    write(SleepCaptions[3]);
    drawPanelBox(AsyncSleepFrame);
    drawSyncSleepBox();
    drawAsyncSleepBox();

    drawArrowScip(ArrowRestColour, ScipLabel);
    drawArrowWaitReactiv(ArrowRestColour, WaitReactivLabel);
    drawArrowDispatch(ArrowRestColour, DispatchLabel);
    drawArrowActiv(ArrowRestColour, ActivLabel);
    drawArrowExit(ArrowRestColour, ExitLabel);

    model.modeText = model.automaticMode ? "automat" : "manual";
    drawStatusBoxes();
}

void drawSyncReadyBox() {
    drawListBox(SyncReadyBox);
}
void drawAsyncQueue0Box() {
    drawListBox(AsyncQueue0Box);
}
void drawAsyncQueue1Box() {
    drawListBox(AsyncQueue1Box);
}
void drawSyncSleepBox() {
    drawListBox(SyncSleepBox);
}
void drawAsyncSleepBox() {
    drawListBox(AsyncSleepBox);
}

void drawArrowScip(std::int16_t colour, std::string_view label) {
    drawArrow(ScipArrow, colour, label);
}
void drawArrowWaitReactiv(std::int16_t colour, std::string_view label) {
    drawArrow(WaitReactivArrow, colour, label);
}
void drawArrowDispatch(std::int16_t colour, std::string_view label) {
    drawArrow(DispatchArrow, colour, label);
}
void drawArrowExit(std::int16_t colour, std::string_view label) {
    drawArrow(ExitArrow, colour, label);
}
void drawArrowActiv(std::int16_t colour, std::string_view label) {
    drawArrow(ActivArrow, colour, label);
}

void drawStatusBoxes() {
    drawStatusBox(CycleBox);
    drawStatusBox(QuantumBox);
    drawStatusBox(ModeBox);
    drawText(ModeTextAt.x, ModeTextAt.y, model.modeText);
}

void showCycleAndQuantum(std::int16_t cycle, std::int16_t quantum) {
    setFill(SolidFill, Blue);
    fill(CycleValue);
    drawText(CycleValue.x1, CycleValue.y1, valueText(cycle));
    setFill(SolidFill, Blue);
    fill(QuantumValue);
    drawText(QuantumValue.x1, QuantumValue.y1, valueText(quantum));
}

} // namespace tempora
