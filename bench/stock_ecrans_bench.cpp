// The current stock screen on a large catalogue (5 000 products): one keystroke in the search
// field, through the list's model alone and through the whole tab (toolbar, counts, table), and
// the building of the printed product list of all of them. The inventory entry sheet over 500 to
// 5 000 lines: one keystroke in its search field and one line's save, each until the sheet is drawn.

#include "support/bench_env.h"

#include "screens/stock/liste_produits_pdf.h"
#include "screens/stock/saisie_inventaire.h"
#include "screens/stock/stock_actuel_tab.h"
#include "screens/stock/stock_produits_model.h"

#include <QApplication>
#include <QTableView>

#include <benchmark/benchmark.h>

namespace {

QList<StockProduit> catalogue(int n) {
    const QStringList categories{QStringLiteral("Bières"),    QStringLiteral("Sodas"),      QStringLiteral("Eaux"),
                                 QStringLiteral("Vins"),      QStringLiteral("Spiritueux"), QStringLiteral("Jus"),
                                 QStringLiteral("Champagnes")};
    const QStringList marques{QStringLiteral("Flag"),      QStringLiteral("Castel"), QStringLiteral("Gazelle"),
                              QStringLiteral("Coca-Cola"), QStringLiteral("Fanta"),  QStringLiteral("Kirène"),
                              QStringLiteral("Bordeaux"),  QStringLiteral("Ricard"), QStringLiteral("Bissap"),
                              QStringLiteral("Moët")};
    QList<StockProduit> r;
    for (int i = 0; i < n; ++i) {
        StockProduit p;
        p.id = i + 1;
        p.nom = QStringLiteral("%1 %2cl réf. %3").arg(marques.at(i % marques.size())).arg(25 + (i % 6) * 10).arg(i);
        p.categorie = categories.at(i % categories.size());
        p.codeBarre = QStringLiteral("60%1").arg(1000000 + i * 7919, 10, 10, QLatin1Char('0'));
        p.stockActuel = Quantite::entiere(i % 13 == 0 ? 0 : (i * 37) % 150);
        p.stockMagasin = Quantite::entiere(i % 3 == 0 ? 24 : 0);
        p.prixAchat = Montant::unites(400 + (i % 50) * 25);
        p.pvStandard = Montant::unites(600 + (i % 50) * 30);
        p.qteParCasier = Quantite::entiere(12);
        r << p;
    }
    return r;
}

const QStringList kFrappes{QStringLiteral("f"),    QStringLiteral("fl"),     QStringLiteral("fla"),
                           QStringLiteral("flag"), QStringLiteral("flag 3"), QStringLiteral("60001")};

void BM_FrappeModele(benchmark::State& etat) {
    StockProduitsModel m;
    m.definirProduits(catalogue(5000), 5);
    int i = 0;
    for (auto _ : etat) {
        StockProduitsModel::Filtres f = m.filtres();
        f.recherche = kFrappes.at(i++ % kFrappes.size());
        m.definirFiltres(f);
        benchmark::DoNotOptimize(m.rowCount());
    }
}
BENCHMARK(BM_FrappeModele)->Unit(benchmark::kMillisecond);

// A keystroke as the user makes it: the field changes, the tab filters, redraws its toolbar and
// the table paints the rows in view.
void BM_FrappeOnglet(benchmark::State& etat) {
    StockActuelTab tab(nullptr, nullptr, {}, nullptr, DialoguesSysteme::systeme(), Horloge::systeme());
    DonneesStockTab d;
    d.produits = catalogue(5000);
    d.magasinActif = true;
    tab.definirDonnees(d);
    tab.resize(1280, 800);
    tab.show();
    QApplication::processEvents();
    int i = 0;
    for (auto _ : etat) {
        tab.definirRecherche(kFrappes.at(i++ % kFrappes.size()));
        tab.vue()->viewport()->repaint();
        benchmark::DoNotOptimize(tab.modele()->rowCount());
    }
}
BENCHMARK(BM_FrappeOnglet)->Unit(benchmark::kMillisecond);

void BM_ListeProduitsPdf5000(benchmark::State& etat) {
    StockPdfArgs a;
    a.config.nom = QStringLiteral("Cave du Plateau");
    a.config.adresse = QStringLiteral("Rue 12");
    a.produits = catalogue(5000);
    a.magasinActif = etat.range(0) != 0;
    a.filtreTexte = QStringLiteral("Tous les produits");
    for (auto _ : etat) {
        const QByteArray pdf = genererStockPdfBytesV2(a, Horloge::systeme());
        benchmark::DoNotOptimize(pdf.data());
        etat.counters["octets"] = double(pdf.size());
    }
}
// Arg 1: with the warehouse column (the widest table).
BENCHMARK(BM_ListeProduitsPdf5000)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

StockInventaire inventaire(int n) {
    StockInventaire inv;
    inv.id = 1;
    const QList<StockProduit> produits = catalogue(n);
    for (const StockProduit& p : produits) {
        StockInventaireLigne l;
        l.id = p.id;
        l.boissonId = p.id;
        l.produitNom = p.nom;
        l.categorie = p.categorie;
        l.stockTheorique = p.stockActuel;
        if (p.id % 4 == 0) l.stockReel = p.stockActuel;
        inv.lignes << l;
    }
    return inv;
}

// The sheet as the inventory screen shows it, its saves answered at once.
struct FeuilleOuverte {
    explicit FeuilleOuverte(int n)
        : feuille(
              inventaire(n), std::nullopt,
              [](qint64, Quantite q, std::function<void(std::optional<Quantite>)> fini) { fini(q); }, [] {}) {
        feuille.resize(1232, 640);
        feuille.show();
        QApplication::processEvents();
    }
    void dessiner() {
        QApplication::processEvents();  // layouts and the deletions a rebuild leaves behind
        feuille.repaint();
    }
    SaisieInventaire feuille;
};

// Every one of these keeps all the lines in the list, as the first letters of a search often do.
const QStringList kFrappesInventaire{QStringLiteral("r"), QStringLiteral("ré"), QStringLiteral("réf"),
                                     QStringLiteral("ré")};

void BM_FrappeSaisieInventaire(benchmark::State& etat) {
    FeuilleOuverte f(int(etat.range(0)));
    int i = 0;
    for (auto _ : etat) {
        f.feuille.definirRecherche(kFrappesInventaire.at(i++ % kFrappesInventaire.size()), QString());
        f.dessiner();
    }
    etat.counters["lignes"] = double(f.feuille._pairesAffichees().size());
}
BENCHMARK(BM_FrappeSaisieInventaire)->Arg(500)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_EnregistrementLigneInventaire(benchmark::State& etat) {
    FeuilleOuverte f(5000);
    qint64 id = 1;
    for (auto _ : etat) {
        f.feuille.saisir(id, QStringLiteral("7"));
        f.feuille._saveLigne(id);
        f.dessiner();
        id = id % 5000 + 1;
    }
}
BENCHMARK(BM_EnregistrementLigneInventaire)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    bench::Environnement env(argc, argv, bench::Interface::widgets);
    return env.lancer();
}
