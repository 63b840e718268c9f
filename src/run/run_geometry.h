// Where everything of the Run screen stands, relative to the Run viewport (10,30)-(630,450):
// the one table the screen is drawn from and the quantum step redraws from.
#pragma once

#include <cstdint>

#include "model/scheduler_model.h"

namespace tempora::geometry {

struct Rect {
    int x1, y1, x2, y2;
};

struct Point {
    int x, y;
};

struct Caption {
    int x, y;
    const char* text;
};

// ---- Timeline ---------------------------------------------------------------------------
constexpr int AxisLeft = 20;
constexpr int AxisRight = 600;
constexpr int AxisY = 50;
constexpr int QuantumTickTop = 30;
constexpr int CycleTickTop = 55;
constexpr int CycleTickBottom = 68;
constexpr int CycleNumberShift = 5; // the cycle number stands just right of its tick
constexpr int CycleNumberY = 60;

// ---- State diagram ----------------------------------------------------------------------
constexpr Point ReadyEllipse{150, 150};
constexpr Point RunningEllipse{470, 150};
constexpr Point SleepEllipse{310, 300};
constexpr int EllipseRadius = 80;

constexpr Caption ReadyCaptions[] = {
    {123, 200, "GATA DE "}, {120, 210, "EXECUTIE"}, {125, 78, "Procese"}, {120, 88, "sincrone"}};
constexpr Caption AsyncCaptions[] = {
    {82, 130, "Procese asincrone"}, {83, 155, "0:"}, {83, 180, "1:"}};
constexpr Caption RunningCaptions[] = {
    {440, 200, "EXECUTIE"}, {420, 108, "Proces:"}, {403, 140, "Primitiva apelata"}};
constexpr Caption SleepCaptions[] = {{287, 360, "REPAUS"},
                                     {280, 233, "Procese "},
                                     {275, 243, "sincrone"},
                                     {242, 295, "Procese asincrone"}};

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

// The running process in its box: a digit, or "10" centred as a digit is.
constexpr int RunningDigitX = 500;
constexpr int RunningTenX = 495;
constexpr int RunningTextY = 107;

// A list box: the slots of a list written inside one of the frames above.
struct ListBox {
    ProcessList SchedulerModel::*list;
    const FramedBox* frame;
    int firstX; // slot k is written at firstX + 20k
    int y;
    bool writesTen; // asynchronous lists can hold process 10
};

constexpr int SlotPitch = 20;
constexpr int TenShift = 3; // "10" stands this much left of a single digit

constexpr ListBox SyncReadyBox  {&SchedulerModel::syncReadyList,  &SyncReadyFrame,    85, 107, false};
constexpr ListBox AsyncQueue0Box{&SchedulerModel::asyncQueue0,    &AsyncQueue0Frame,  85, 157, true};
constexpr ListBox AsyncQueue1Box{&SchedulerModel::asyncQueue1,    &AsyncQueue1Frame,  85, 182, true};
constexpr ListBox SyncSleepBox  {&SchedulerModel::syncSleepList,  &SyncSleepFrame,   240, 267, false};
constexpr ListBox AsyncSleepBox {&SchedulerModel::asyncSleepList, &AsyncSleepFrame,  240, 327, true};

// ---- Arrows -----------------------------------------------------------------------------
struct Arrow {
    int width;
    Point from, to; // the shaft
    Point barb1, barb2;
    Point tip;
    Point label;
};

// Width; shaft; the two barbs, each drawn to the tip; tip; label.
constexpr Arrow ScipArrow       {3, {213, 100}, {407, 100}, {219, 97},  {219, 103}, {213, 100}, {215, 90}};
constexpr Arrow WaitReactivArrow{1, {230, 150}, {390, 150}, {236, 147}, {236, 153}, {230, 150}, {232, 140}};
constexpr Arrow DispatchArrow   {3, {213, 200}, {407, 200}, {400, 197}, {400, 203}, {407, 200}, {215, 190}};
constexpr Arrow ExitArrow       {1, {470, 230}, {390, 310}, {395, 300}, {400, 305}, {390, 310}, {405, 250}};
constexpr Arrow ActivArrow      {1, {150, 230}, {230, 310}, {160, 235}, {155, 240}, {150, 230}, {185, 250}};

constexpr std::int16_t ArrowRestColour = 7;
constexpr std::int16_t ArrowLitColour = 15;
constexpr const char* ScipLabel = "          SCIP";
constexpr const char* WaitReactivLabel = "     WAIT,REACTIV";
constexpr const char* DispatchLabel = " SCIP,EXIT,WAIT,REACTIV";
// The lit dispatch label writes only SCIP, so the rest of the grey label stays grey.
constexpr const char* DispatchLitLabel = " SCIP";
constexpr const char* ActivLabel = "ACTIV";
constexpr const char* ExitLabel = "EXIT";

// ---- Status boxes -----------------------------------------------------------------------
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

// ---- Timeline cells ---------------------------------------------------------------------
// Cell k of width w is filled over (22 + k w, 34)-(18 + (k+1) w, 48); its label starts at
// 25 + k w on the label line.
constexpr int CellFillLeft = 22, CellFillRight = 18, CellFillTop = 34, CellFillBottom = 48;
constexpr int CellLabelLeft = 25, CellLabelY = 40;

} // namespace tempora::geometry
