// The ten help pages as the user opens them from the Help menu: every line at its place
// and nothing else on the panel, the page that follows the menu's row, and ESC as the
// only key that closes a page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/panel_text.h"
#include "support/scenario.h"
#include "support/screen_reader.h"

namespace tempora::test {
namespace {

// Blue is the colour index that OnlyEscClosesThePage expects over the page's rectangle once Esc
// has closed the page.
constexpr int Panel = 4, White = 15, Blue = 0;
constexpr int PanelLeft = 50, PanelTop = 100; // panel coordinates start here on screen

using Line = PanelLine;

// The order of the entries matters: a page's index in Pages is also the number of Down presses
// that reach its row from the top of the menu, so a page moved in the table must have moved in the
// menu too.
struct Page {
    // Used only in the failure message. The tests find a row by its position, so a changed name
    // here fails nothing.
    const char* row; // its row in the Help menu
    // Two coordinates, then the text. The coordinates count from the panel's corner, not the
    // screen's, and trailing or doubled spaces are part of the expected text.
    std::vector<Line> lines;
};

// Every line as the user must read it, spaces and quotes included, row by row of the menu.
const std::vector<Page> Pages = {
    {"Mod lucru",
     {
         {50, 30, "Modurile de lucru posibile sint :"},
         {120, 70, "Automat - procesele sint puse in executie"},
         {120, 90, "conform planificarii fara interventia "},
         {120, 110, "operatorului , la executia comenzii Run."},
         {120, 140, "Manual - procesele sint puse in executie"},
         {120, 160, "conform planificarii prin interventia "},
         {120, 180, "operatorului , la apasarea tastei Space."},
         {120, 210, "Apasarea tastei Space simuleaza aparitia"},
         {120, 230, "unei intreruperi a carei servire trateaza"},
         {120, 250, "o singura cuanta de timp. "},
     }},
    {"Info proces",
     {
         {100, 40, "Procesele 1,2,3,4,5 sint procese sincrone."},
         {100, 60, "Procesul 5 este procesul de baza."},
         {100, 80, "Procesele 6,7,8,9,10 sint procese asincrone "},
         {100, 100, "care pot avea prioritatile 0 sau 1."},
         {100, 120, "Procesele de pe nivelul de prioritate 0"},
         {100, 140, "sint servite inaintea proceselor de pe "},
         {100, 160, "nivelul de prioritate 1."},
         {100, 180, "Toate procesele pot apela primitivele EXIT "},
         {100, 200, "si ACTIV;procesele sincrone pot apela si "},
         {100, 220, "primitiva WAIT , iar procesele asincrone  "},
         {100, 240, "pot apela si primitiva REACTIV."},
     }},
    {"Selectie",
     {
         {100, 40, "Un proces sincron sau asincron poate fi "},
         {100, 60, "selectat initial in starea de repaus sau in "},
         {100, 80, "starea gata de executie. "},
         {100, 100, "Se alege procesul dorit ,cu ajutorul sagetilor"},
         {100, 120, "\"sus\",\"jos\" ,dupa care se tasteaza 0 -pentru "},
         {100, 140, "starea de repaus si 1 - pentru starea gata "},
         {100, 160, " de executie. "},
     }},
    {"Prioritati",
     {
         {100, 40, "Un proces asincron poate fi selectat pe "},
         {100, 60, "nivelul de prioritate 0 (procese prioritare)"},
         {100, 80, "sau pe nivelul de prioritate 1 (procese"},
         {100, 100, "neprioritare) . "},
         {100, 120, "Se alege procesul dorit ,cu ajutorul"},
         {100, 140, "sagetilor \"sus\",\"jos\",dupa care se tasteaza"},
         {100, 160, " 0 - pentru prioritatea 0 si 1 - pentru"},
         {100, 180, "prioritatea 1"},
     }},
    {"Modificari",
     {
         {100, 40, "Modificarea tabelelor de activare se "},
         {100, 60, "realizeaza prin selectarea \"Modificari "},
         {100, 80, "tabele de activare\" in meniul de comanda."},
         {100, 100, "Modificarea cuantelor de timp se  "},
         {100, 120, "realizeaza prin selectarea \"Modificari"},
         {100, 140, "cuante de timp\" in meniul de comanda."},
         {100, 160, "Pentru modificarea tabelelor de activare"},
         {100, 180, "sau a cuantelor de timp se vor urmari"},
         {100, 200, "indicatiile afisate pe ecran."},
     }},
    {"Ciclu",
     {
         {100, 40, "Modificarea numarului de cicluri se "},
         {100, 60, "realizeaza prin selectarea \"Numar de "},
         {100, 80, "cicluri\" in meniul de comanda."},
         {100, 100, "Modificarea numarului de cuante pe ciclu"},
         {100, 120, "se realizeaza prin selectarea \"Numar"},
         {100, 140, "cuante/ciclu\" in meniul de comanda."},
     }},
    {"Stare",
     {
         {100, 40, "Afisarea starii proceselor se "},
         {100, 60, "realizeaza prin selectarea \"Afisare "},
         {100, 80, "stare\" in meniul de comanda."},
         {100, 100, "Afisarea tabelelor de activare si a "},
         {100, 120, "cuantelor de timp se realizeaza prin"},
         {100, 140, "selectarea \"Afisare tabele de activare\""},
         {100, 160, "in meniul de comanda."},
     }},
    {"Window",
     {
         {50, 30, "Modul de lucru cu ferestrele (window) este:"},
         {120, 60, "- deschiderea unei ferestre se face prin "},
         {120, 80, "apasarea tastei corespunzatoare initialei"},
         {120, 100, "comenzii sau prin apasarea tastei speciale"},
         {120, 120, "corespunzatoare comenzii."},
         {120, 150, "- selectarea unei subcomenzi se face cu "},
         {120, 170, " tastele \"sageata sus\" sau \"sageata jos\"."},
         {120, 200, "- parcurgerea ferestrelor se realizeaza cu "},
         {120, 220, "tastele \"sageata stinga\" sau \" sageata dreapta\"."},
         {120, 250, "- executia unei comenzi selectate se realizeaza"},
         {120, 270, "prin apasarea tastei Enter."},
     }},
    {"Run",
     {
         {100, 100, "Run - se lanseaza in executie programul"},
         {100, 120, "TEMPORA in conformitate cu configuratia"},
         {100, 140, "selectata cu ajutorul comenzilor anterioare."},
     }},
    {"Exit",
     {
         {100, 100, "Exit - se iese din programul TEMPORA"},
         {100, 120, "in sistemul de operare MS-DOS."},
     }},
};

// Builds the script words for n presses of Down, each with a space before it so that the result
// can follow the opening key directly: downs(2) gives " Down Down". For 0 it is empty, and Enter
// then takes the row the menu opens on.
std::string downs(int n) {
    std::string words;
    for (int i = 0; i < n; ++i)
        words += " Down";
    return words;
}

// Walks the menu by position, with one script run for each row, and compares the picture of the
// opened page with the table's lines for the same index.
TEST(HelpPages, EveryRowShowsItsPageAndNothingElse) {
    std::size_t total = 0;
    for (const Page& p : Pages)
        total += p.lines.size();
    // The two counts guard the table itself: with a page or a line lost from Pages, the loop below
    // would otherwise just check less. A page or line added on purpose needs its count changed
    // here.
    ASSERT_EQ(Pages.size(), 10u);
    ASSERT_EQ(total, 74u);

    // The menu opens by its function key and by its letter in either case.
    const char* openKeys[] = {"F1", "h", "H"};
    // The three ways to open the menu take turns over the rows: F1 for 0, 3, 6 and 9, h for 1, 4
    // and 7, H for 2, 5 and 8.
    for (int i = 0; i < static_cast<int>(Pages.size()); ++i) {
        // For i = 2 the script is "H Down Down Enter shot page.png".
        const std::string script = std::string(openKeys[i % 3]) + downs(i) + " Enter shot page.png";
        // A new run for each row, because within one run the menu keeps its last row and the Down
        // presses would then count from there, not from the top.
        Scenario sc = runScenario(script);
        // A script that failed may have left no picture to compare, so this ends the test; a wrong
        // page below only records a failure and the other rows are still checked.
        ASSERT_EQ(sc.result.status, 0) << script << ": " << sc.result.message;
        EXPECT_TRUE(panelShowsExactly(sc.shot("page.png"), Pages[i].lines))
            << "page of the row \"" << Pages[i].row << "\"";
    }
}

TEST(HelpPages, PageFollowsTheRowTheMenuKeeps) {
    // Up from the first row reaches "Exit", whose page ends nothing; the menu then reopens
    // on that row, and on "Prioritati" after a move there.
    Scenario sc = runScenario("F1 Up Enter shot exit.png Esc F1 Enter shot again.png Esc "
                              "h Down Down Down Down Enter shot prio.png Esc "
                              "F1 Enter shot prio2.png Esc state after.json");
    ASSERT_EQ(sc.result.status, 0) << sc.result.message;
    EXPECT_TRUE(panelShowsExactly(sc.shot("exit.png"), Pages[9].lines));
    // No arrow key came between closing the page and F1 Enter, so the same page shows that the row
    // was kept.
    EXPECT_TRUE(panelShowsExactly(sc.shot("again.png"), Pages[9].lines));
    // Four presses of Down from the kept last row wrap round to the top: from 9 to 0, 1, 2 and
    // then 3.
    EXPECT_TRUE(panelShowsExactly(sc.shot("prio.png"), Pages[3].lines));
    // The menu was left after opening with h and is reopened here with F1, so both keys must share
    // one kept row.
    EXPECT_TRUE(panelShowsExactly(sc.shot("prio2.png"), Pages[3].lines));
    // Read at the very end, after the "Exit" page was opened twice: Enter on that row of the Help
    // menu must only show text, not ask the program to stop.
    EXPECT_FALSE(sc.state("after.json").shell.exitRequested);
}

// Each key is pressed on the open second page in a run of its own, so a failure names the one key
// that caused it and no key can hide the effect of another.
TEST(HelpPages, OnlyEscClosesThePage) {
    // Keys that act elsewhere: in menus, dialogs, the Run; and a long wait.
    const char* keys[] = {"Enter", "Space", "Up",     "Down",      "Left",  "Right",
                          "F1",    "F2",    "h",      "c",         "0",     "5",
                          "Tab",   "Home",  "Ctrl+c", "Backspace", "Alt+x", "wait 5000"};
    for (const char* key : keys) {
        // The entry is pasted in as script text, which is why "wait 5000" can stand among the
        // keys. The first picture comes after the key but before Esc, the second right after Esc,
        // and the state is taken 10 ms later.
        const std::string script = std::string("F1 Down Enter ") + key +
                                   " shot open.png Esc shot closed.png wait 10 state after.json";
        Scenario sc = runScenario(script);
        ASSERT_EQ(sc.result.status, 0) << script << ": " << sc.result.message;
        // Fails if the key closed the page, and also if it drew something over it or turned to
        // another page.
        EXPECT_TRUE(panelShowsExactly(sc.shot("open.png"), Pages[1].lines)) << "after " << key;
        // Esc must also wipe the page from the screen; the state checks below would not notice
        // leftover text.
        EXPECT_TRUE(isFilled(sc.shot("closed.png"), 50, 100, 600, 400, Blue))
            << "after " << key << " and Esc";
        // The main loop goes on with no menu open and the full screen as viewport.
        const State& after = sc.state("after.json");
        // -1 means that no menu is active; 0 would be a menu's index.
        EXPECT_EQ(after.menu.activeMenu, -1) << key;
        EXPECT_FALSE(after.shell.menuOpen) << key;
        // A viewport left on the panel would shift and clip whatever is drawn next. The full
        // screen starts at 0 and its last row is 479, while the panel starts at 50.
        EXPECT_EQ(after.drawing.viewport.x1, 0) << key;
        EXPECT_EQ(after.drawing.viewport.y2, 479) << key;
    }
}

} // namespace
} // namespace tempora::test
