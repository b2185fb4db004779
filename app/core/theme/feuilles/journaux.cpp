#include "core/theme/app_theme.h"
#include "core/theme/feuilles/feuilles.h"

// The sheet's part for the sales journals: the detail pane as a card beside the list, its header
// band, the footer's band.
namespace feuilles {

QString journaux(const ThemeTolvane&) {
    return QStringLiteral(R"(
#JournalEncaissementScreen QWidget#detailJournal, #JournalCommandeScreen QWidget#detailJournal {
    background: %CARTE%; border: 1px solid %BORDURE%; border-radius: 8px;
}
#JournalEncaissementScreen QWidget#enteteDetailJournal, #JournalCommandeScreen QWidget#enteteDetailJournal {
    background: %SURFACE%; border: none; border-bottom: 1px solid %BORDURE%;
    border-top-left-radius: 8px; border-top-right-radius: 8px;
}
#JournalEncaissementScreen QTableView, #JournalCommandeScreen QTableView { border: 1px solid %BORDURE%; }
#JournalEncaissementScreen QWidget#detailJournal QTableView, #JournalCommandeScreen QWidget#detailJournal QTableView {
    border: none;
}
#JournalEncaissementScreen QWidget#piedJournal, #JournalCommandeScreen QWidget#piedJournal {
    border-top: 1px solid %BORDURE%;
}
)");
}

}  // namespace feuilles
