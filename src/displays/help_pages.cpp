// The ten help pages, one per row of the Help menu, shown on the dialog panel until ESC.
#include <cstdint>
#include <iterator>
#include <span>
#include <string_view>

#include "displays/displays.h"
#include "platform/platform.h"
#include "screen/dialog_panel.h"
#include "screen/screen_state.h"

namespace tempora {

namespace {

// Help texts are compile-time tables, and a single routine draws whichever one the menu points at.
// The selected row indexes HelpPages, whose entries are spans over arrays of different lengths;
// the chosen span is walked and each line is drawn at its own coordinates. The order of HelpPages
// is the only link between a menu row and its text, so reordering the Help menu means reordering
// that table too. Nothing is kept between calls: the selection is read from the shared menu state,
// at the index held by this constant.
constexpr int HelpMenu = 4;

// A line of a page: its position inside the panel and its text, spaces and quotes
// included exactly as shown.
struct HelpLine {
    // Passed to drawText unchanged. Lines are broken by hand, normally 20 apart in y, with a wider
    // step such as 110 to 140 in Page0 to set off a new paragraph; longer wording needs another
    // entry.
    int x, y;
    // Views a string literal, which lives as long as the program, so the tables own nothing. A
    // leading space counts as a character and shifts the visible text right, as in " de executie.
    // ".
    std::string_view text;
};

// Help row "Mod lucru".
constexpr HelpLine Page0[] = {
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
};

// Help row "Info proces".
constexpr HelpLine Page1[] = {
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
};

// Help row "Selectie".
constexpr HelpLine Page2[] = {
    {100, 40, "Un proces sincron sau asincron poate fi "},
    {100, 60, "selectat initial in starea de repaus sau in "},
    {100, 80, "starea gata de executie. "},
    {100, 100, "Se alege procesul dorit ,cu ajutorul sagetilor"},
    {100, 120, "\"sus\",\"jos\" ,dupa care se tasteaza 0 -pentru "},
    {100, 140, "starea de repaus si 1 - pentru starea gata "},
    {100, 160, " de executie. "},
};

// Help row "Prioritati".
constexpr HelpLine Page3[] = {
    {100, 40, "Un proces asincron poate fi selectat pe "},
    {100, 60, "nivelul de prioritate 0 (procese prioritare)"},
    {100, 80, "sau pe nivelul de prioritate 1 (procese"},
    {100, 100, "neprioritare) . "},
    {100, 120, "Se alege procesul dorit ,cu ajutorul"},
    {100, 140, "sagetilor \"sus\",\"jos\",dupa care se tasteaza"},
    {100, 160, " 0 - pentru prioritatea 0 si 1 - pentru"},
    {100, 180, "prioritatea 1"},
};

// Help row "Modificari".
constexpr HelpLine Page4[] = {
    {100, 40, "Modificarea tabelelor de activare se "},
    {100, 60, "realizeaza prin selectarea \"Modificari "},
    {100, 80, "tabele de activare\" in meniul de comanda."},
    {100, 100, "Modificarea cuantelor de timp se  "},
    {100, 120, "realizeaza prin selectarea \"Modificari"},
    {100, 140, "cuante de timp\" in meniul de comanda."},
    {100, 160, "Pentru modificarea tabelelor de activare"},
    {100, 180, "sau a cuantelor de timp se vor urmari"},
    {100, 200, "indicatiile afisate pe ecran."},
};

// Help row "Ciclu".
constexpr HelpLine Page5[] = {
    {100, 40, "Modificarea numarului de cicluri se "},
    {100, 60, "realizeaza prin selectarea \"Numar de "},
    {100, 80, "cicluri\" in meniul de comanda."},
    {100, 100, "Modificarea numarului de cuante pe ciclu"},
    {100, 120, "se realizeaza prin selectarea \"Numar"},
    {100, 140, "cuante/ciclu\" in meniul de comanda."},
};

// Help row "Stare".
constexpr HelpLine Page6[] = {
    {100, 40, "Afisarea starii proceselor se "},
    {100, 60, "realizeaza prin selectarea \"Afisare "},
    {100, 80, "stare\" in meniul de comanda."},
    {100, 100, "Afisarea tabelelor de activare si a "},
    {100, 120, "cuantelor de timp se realizeaza prin"},
    {100, 140, "selectarea \"Afisare tabele de activare\""},
    {100, 160, "in meniul de comanda."},
};

// Help row "Window".
constexpr HelpLine Page7[] = {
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
};

// Help row "Run".
constexpr HelpLine Page8[] = {
    {100, 100, "Run - se lanseaza in executie programul"},
    {100, 120, "TEMPORA in conformitate cu configuratia"},
    {100, 140, "selectata cu ajutorul comenzilor anterioare."},
};

// Help row "Exit".
constexpr HelpLine Page9[] = {
    {100, 100, "Exit - se iese din programul TEMPORA"},
    {100, 120, "in sistemul de operare MS-DOS."},
};

// In the order of the Help menu's rows.
constexpr std::span<const HelpLine> HelpPages[] = {
    Page0, Page1, Page2, Page3, Page4, Page5, Page6, Page7, Page8, Page9,
};

} // namespace

// Blocks the caller until the page is dismissed.
void showHelpPage() {
    // Opened before the row is checked, so the page lines have a panel to land on and the
    // out-of-range path has one to close.
    openDialogPanel();
    // Read once, so the range check and the index below use the same value. It is signed, hence
    // the test against 0: a row of -1 would otherwise become a huge index. With ten pages, 9
    // passes and 10 does not.
    const std::int16_t page = menu.menuSelection[HelpMenu];
    // The menu keeps its row within the ten pages; anything else shows an empty panel
    // rather than read past the table.
    if (page >= 0 && page < static_cast<std::int16_t>(std::size(HelpPages))) {
        // The span carries its own length, so pages of 2 to 11 lines share this loop. Row 8, for
        // example, gives Page8 and three lines at y 100, 120 and 140.
        for (const HelpLine& line : HelpPages[page])
            drawText(line.x, line.y, line.text);
    }
    // Stands outside the range check, so an empty panel also stays up until ESC. Without the wait
    // the page would be closed as soon as it was drawn.
    waitForEsc();
    // There is no early return above, so each normal pass pairs one open with one close; a return
    // added earlier would have to close the panel itself.
    closeDialogPanel();
}

} // namespace tempora
