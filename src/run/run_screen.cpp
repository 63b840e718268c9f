// The Run screen: timeline, state diagram, list boxes, arrows and status boxes.
//
// Index: drawRunScreen (the whole screen, once per Run); the five list boxes; the five
// arrows; drawStatusBoxes; showCycleAndQuantum. Coordinates are relative to the Run
// viewport (10,30)-(630,450).
#include <string>

#include "model/scheduler_model.h"
#include "platform/platform.h"
#include "run/run.h"
#include "run/run_geometry.h"
#include "screen/dialog_panel.h"
#include "screen/screen_state.h"

namespace tempora {

namespace {

using namespace geometry;

// Fixed colour of the ellipses and status boxes; the panels take theirs from the colour settings.
constexpr int Blue = 1;

// Paints with whatever fill pattern and colour are in force, so callers set the fill first.
void fill(const Rect& r) {
    fillBar(r.x1, r.y1, r.x2, r.y2);
}
void outline(const Rect& r) {
    drawRectangle(r.x1, r.y1, r.x2, r.y2);
}

void write(const Caption& c) {
    drawText(c.x, c.y, c.text);
}

// The outline goes on after the fill, so it stays on top wherever the two meet.
void drawPanelBox(const FramedBox& box) {
    setFill(SolidFill, colours.panelColour);
    fill(box.inside);
    outline(box.outline);
}

// Repaints the inside only, which wipes the old numbers and leaves the frame's outline alone.
// box.list is a pointer to member, so one function serves all the lists and reads what the model
// holds at the time of the call.
void drawListBox(const ListBox& box) {
    setFill(SolidFill, colours.panelColour);
    fill(box.frame->inside);
    const ProcessList& list = model.*box.list;
    // Slots count from 1, so the first number stands one SlotPitch to the right of firstX.
    for (int k = 1; k <= ListSlots; ++k) {
        int x = box.firstX + SlotPitch * k;
        // digitText makes a single character, and 10 would come out as code 58, a colon. Boxes
        // that can hold process 10 therefore write the two digits themselves, moved by TenShift.
        if (box.writesTen && list[k] >= 10)
            drawText(x - TenShift, box.y, "10");
        else
            drawText(x, box.y, digitText(list[k]));
    }
}

// Cuts the label to MaxTextLength, then draws the shaft, both barbs and the label in the given
// colour. Afterwards the draw colour is panelTextColour, whatever it was before, while the line
// width stays as the arrow set it.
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

// Both counts must be at least 1, because their product divides the axis length. The cell width is
// rounded down and kept in the model; the last tick can thus fall a little short of AxisRight.
void drawTimeline() {
    drawLine(AxisLeft, AxisY, AxisRight, AxisY);
    int quanta = model.cycleCount * model.quantaPerCycle;
    model.cellWidth = static_cast<std::int16_t>((AxisRight - AxisLeft) / quanta);
    int w = model.cellWidth;
    // One tick more than there are quanta, to close the last cell: 5 cycles of 3 quanta give 15
    // cells and 16 ticks.
    for (int i = 0; i <= quanta; ++i)
        drawLine(AxisLeft + i * w, AxisY, AxisLeft + i * w, QuantumTickTop);
    // Built from the rounded cell width, not from the axis length, so that each cycle tick falls
    // exactly on a quantum tick.
    int cycleWidth = w * model.quantaPerCycle;
    for (int i = 0; i <= model.cycleCount; ++i) {
        int x = AxisLeft + i * cycleWidth;
        drawLine(x, CycleTickTop, x, CycleTickBottom);
        // The last tick only closes the axis and starts no cycle, so it gets no number.
        if (i < model.cycleCount) drawText(x + CycleNumberShift, CycleNumberY, digitText(i));
    }
}

} // namespace

void drawRunScreen() {
    drawTimeline();

    // The ellipses take the fill pattern left in force, in blue.
    FillSettings fillInfo = getFill();
    setFill(fillInfo.pattern, Blue);
    for (const Point& e : {ReadyEllipse, RunningEllipse, SleepEllipse})
        paintEllipse(e.x, e.y, EllipseRadius, EllipseRadius);

    for (const Caption& c : ReadyCaptions)
        write(c);
    // The frame comes before its list, since drawPanelBox fills the same inside and would wipe the
    // numbers.
    drawPanelBox(SyncReadyFrame);
    drawSyncReadyBox();

    write(AsyncCaptions[0]);
    write(AsyncCaptions[1]);
    drawPanelBox(AsyncQueue0Frame);
    drawAsyncQueue0Box();
    write(AsyncCaptions[2]);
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

    // Must be set before drawStatusBoxes, which writes modeText.
    model.modeText = model.automaticMode ? "automat" : "manual";
    drawStatusBoxes();
}

// This and the next four redraw one box from the model's current list, so call them after the list
// has changed.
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

// The arrows take colour and label from the caller, so one can be drawn over itself in another
// colour.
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

// Clears only the two value areas before writing, leaving captions and outlines. Each value must
// be a single digit, as digitText writes one character.
void showCycleAndQuantum(std::int16_t cycle, std::int16_t quantum) {
    setFill(SolidFill, Blue);
    fill(CycleValue);
    drawText(CycleValue.x1, CycleValue.y1, digitText(cycle));
    setFill(SolidFill, Blue);
    fill(QuantumValue);
    drawText(QuantumValue.x1, QuantumValue.y1, digitText(quantum));
}

} // namespace tempora
