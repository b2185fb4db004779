// The till on a large catalogue (5 000 products, 200 lines already in the basket): a scanned code to
// its basket line drawn, one search keystroke to the list drawn, and the screen shown once its data
// have arrived. Nothing here waits for the network: the data are handed to the state directly.

#include "support/bench_env.h"
#include "support/session_banc.h"

#include "screens/vente/grille_produits.h"
#include "screens/shared/panier/panier_model.h"
#include "screens/vente/vente_screen.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTableView>

#include <benchmark/benchmark.h>

namespace {

QList<StockProduit> catalogue(int n) {
    const QStringList marques{QStringLiteral("Flag"),  QStringLiteral("Castel"), QStringLiteral("Gazelle"),
                              QStringLiteral("Coca"),  QStringLiteral("Fanta"),  QStringLiteral("Kirène"),
                              QStringLiteral("Youki"), QStringLiteral("Ricard"), QStringLiteral("Bissap")};
    QList<StockProduit> r;
    for (int i = 0; i < n; ++i) {
        StockProduit p;
        p.id = i + 1;
        p.nom = QStringLiteral("%1 %2cl réf. %3").arg(marques.at(i % marques.size())).arg(25 + (i % 6) * 10).arg(i);
        p.codeBarre = QStringLiteral("60%1").arg(1000000 + i * 7919, 11, 10, QLatin1Char('0'));
        p.stockActuel = Quantite::entiere(100000);
        p.stockReserve = Quantite::entiere(i % 4 == 0 ? 2 : 0);
        p.pvStandard = Montant::unites(600 + (i % 50) * 30);
        p.qteParCasier = Quantite::entiere(i % 3 ? 24 : 0);
        r << p;
    }
    return r;
}

struct Caisse {
    bench::SessionBanc session{{.login = QStringLiteral("awa"), .nom = QStringLiteral("Awa Diop"), .caisse = 1}};
    QWidget fenetre;
    VenteScreen* ecran;
    explicit Caisse(const QList<StockProduit>& produits) {
        fenetre.resize(1280, 800);
        ecran = new VenteScreen(nullptr, &session, nullptr, Horloge::systeme(), &fenetre);
        ecran->resize(1280, 800);
        VenteEtat& s = *ecran->etat();
        s._donnees()._modeGrille = false;
        s._donnees()._codeBarreDirect = true;
        s._definirProduits(produits);
        s._donnees()._chargement = false;
        Q_EMIT s.change();
        fenetre.show();
        QApplication::processEvents();
    }
};

// A scanned code (Enter in the barcode field) to its line drawn, 200 lines in the basket.
void BM_ScanVersLignePanier(benchmark::State& st) {
    const QList<StockProduit> produits = catalogue(5000);
    Caisse c(produits);
    VenteEtat& s = *c.ecran->etat();
    for (int i = 0; i < 200; ++i) s._ajouterProduitDirect(produits.at(i * 20));
    QApplication::processEvents();
    int k = 0;
    for (auto _ : st) {
        c.ecran->champCodeBarre()->setText(produits.at(4000 + (k++ % 900)).codeBarre);
        Q_EMIT c.ecran->champCodeBarre()->returnPressed();
        c.ecran->tablePanier()->viewport()->repaint();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_ScanVersLignePanier)->Unit(benchmark::kMillisecond)->Iterations(200);

// One keystroke in the search field to the filtered list drawn.
void BM_FrappeRecherche(benchmark::State& st) {
    Caisse c(catalogue(5000));
    const QStringList textes{QStringLiteral("c"), QStringLiteral("ca"), QStringLiteral("cas"), QStringLiteral("cast"),
                             QString()};
    int k = 0;
    for (auto _ : st) {
        c.ecran->champRecherche()->setText(textes.at(k++ % textes.size()));
        c.ecran->listeProduits()->viewport()->repaint();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_FrappeRecherche)->Unit(benchmark::kMillisecond)->Iterations(100);

// The screen built and shown once its 5 000 products have arrived.
void BM_OuvertureApresDonnees(benchmark::State& st) {
    const QList<StockProduit> produits = catalogue(5000);
    for (auto _ : st) {
        Caisse c(produits);
        c.fenetre.repaint();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_OuvertureApresDonnees)->Unit(benchmark::kMillisecond)->Iterations(10);

// A tap on a tile of the picture grid to its basket line and the tiles drawn, 200 lines in the basket.
void BM_TapeGrilleVersLigne(benchmark::State& st) {
    const QList<StockProduit> produits = catalogue(5000);
    Caisse c(produits);
    VenteEtat& s = *c.ecran->etat();
    s._donnees()._modeGrille = true;
    Q_EMIT s.change();
    for (int i = 0; i < 200; ++i) s.ajouterDepuisGrille(produits.at(i * 20));
    QApplication::processEvents();
    GrilleProduits* g = c.ecran->grille();
    const QPoint tuile = g->visualRect(g->model()->index(3, 0)).center();
    for (auto _ : st) {
        QMouseEvent appui(QEvent::MouseButtonPress, tuile, g->viewport()->mapToGlobal(tuile), Qt::LeftButton,
                          Qt::LeftButton, {});
        QMouseEvent relache(QEvent::MouseButtonRelease, tuile, g->viewport()->mapToGlobal(tuile), Qt::LeftButton,
                            Qt::NoButton, {});
        QApplication::sendEvent(g->viewport(), &appui);
        QApplication::sendEvent(g->viewport(), &relache);
        g->viewport()->repaint();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_TapeGrilleVersLigne)->Unit(benchmark::kMillisecond)->Iterations(200);

// One keystroke in the grid's search field to the tiles drawn.
void BM_FrappeRechercheGrille(benchmark::State& st) {
    Caisse c(catalogue(5000));
    c.ecran->etat()->_donnees()._modeGrille = true;
    Q_EMIT c.ecran->etat()->change();
    QApplication::processEvents();
    const QStringList textes{QStringLiteral("c"), QStringLiteral("ca"), QStringLiteral("cas"), QStringLiteral("cast"),
                             QString()};
    int k = 0;
    for (auto _ : st) {
        c.ecran->champRechercheGrille()->setText(textes.at(k++ % textes.size()));
        c.ecran->grille()->viewport()->repaint();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_FrappeRechercheGrille)->Unit(benchmark::kMillisecond)->Iterations(100);

}  // namespace

int main(int argc, char** argv) {
    bench::Environnement env(argc, argv, bench::Interface::widgets);
    return env.lancer();
}
