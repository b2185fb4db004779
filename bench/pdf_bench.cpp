// Building a product list of 5 000 rows (the size of a large catalogue) as a PDF document.

#include "core/utils/police_pdf.h"
#include "platform/pdf/document.h"
#include "platform/pdf/tableau.h"

#include <QGuiApplication>

#include "support/bench_env.h"

#include <benchmark/benchmark.h>

namespace {

// Lays out a product list as a PDF in memory and times the whole build, from the styles to the
// final bytes. The title block goes into the document first, then one table that is filled row by
// row and added once complete; generer then returns the bytes. The flag switches between fixed and
// computed row heights, so the two runs differ only in the cost of measuring cells.
QByteArray listeProduits(int lignes, bool hauteurFixe) {
    using namespace pdf;
    const Style corps{.taille = 9};
    Document d(FormatPage::a4(Orientation::Portrait, 22), themeDocument());
    d.definirPied(piedPagination(corps.aligne(Alignement::Droite), QStringLiteral("Page %1/%2"), 16));
    d.ajouter(
        {texte(QStringLiteral("CAVE DU PORT"), Style{.taille = 22, .gras = true, .alignement = Alignement::Centre}),
         espace(8), filet(1.5), espace(8),
         texte(QStringLiteral("LISTE DES PRODUITS"), Style{.taille = 17, .gras = true}), espace(10)});
    QList<ColonneTableau> colonnes;
    // Eleven weights make eleven columns; the header and each row must supply eleven cells in this
    // same order.
    for (double poids : {0.14, 0.22, 0.06, 0.08, 0.07, 0.08, 0.08, 0.13, 0.13, 0.07, 0.07})
        colonnes.push_back({.poids = poids, .alignement = Alignement::Droite});
    // Only the product name is left-aligned; the other columns keep the right alignment set in the
    // loop.
    colonnes[1].alignement = Alignement::Gauche;
    auto t = std::make_shared<Tableau>(colonnes, StyleTableau{.corps = corps,
                                                              .entete = corps.enGras(),
                                                              .trait = 1,
                                                              .hauteurLigne = hauteurFixe ? 22.0 : 0.0,
                                                              .hauteurEntete = 26});
    t->entete({"Catégorie", "Désignation", "Qté/casier", "Stock", "Consigné", "P.A", "PV Std", "Val. PA", "Val. PV",
               "Marge", "Taux de marge"});
    for (int i = 0; i < lignes; ++i) {
        const QString n = QString::number(i);
        // Only the name and the stock change from row to row, so the layout work per row stays
        // nearly constant.
        t->ligne({QStringLiteral("Bières"), QStringLiteral("Castel Beer 65 cl référence ") + n, QStringLiteral("12"), n,
                  QStringLiteral("—"), QStringLiteral("450"), QStringLiteral("600"), QStringLiteral("1 234 567"),
                  QStringLiteral("1 645 000"), QStringLiteral("150"), QStringLiteral("33.3 %")},
                 {});
    }
    d.ajouter(t);
    return d.generer();
}

void BM_ListeProduits5000(benchmark::State& etat) {
    const bool fixe = etat.range(0) != 0;
    for (auto _ : etat) {
        const QByteArray pdf = listeProduits(5000, fixe);
        // Keeps the optimiser from dropping a result that is otherwise only measured for its size.
        benchmark::DoNotOptimize(pdf.data());
        etat.counters["octets"] = double(pdf.size());
    }
}
// Arg 1: rows 22 points high (the product list); 0: rows as high as their wrapped cells.
BENCHMARK(BM_ListeProduits5000)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    bench::Environnement env(argc, argv);
    return env.lancer();
}
