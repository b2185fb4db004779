// The supplier transactions list's rules without a window: the day bounds of one picked day, the
// supplier and type filters, the totals (a cancellation in neither chip but in the balance), the
// empty texts, the count, the returned quantities and the print's filter lines.

#include "screens/fournisseurs/versements_fournisseur_etat.h"

#include <gtest/gtest.h>

using namespace versementsfournisseur;

namespace {

// Checks the state behind the supplier transactions list on values built by hand, without a screen
// or a document. remplacer loads rows and suppliers into an EtatVersements; the tests then write
// its filter fields directly and read the filtered rows, the texts and the totals. There is no
// step to apply a filter here: a field set is seen by the next call, and reset clears them.
FournisseurTransaction ligne(qint64 id, const QString& type, int montant, const QDateTime& quand, qint64 f = 1) {
    FournisseurTransaction t;
    t.id = id;
    t.fournisseurId = f;
    t.type = type;
    t.montant = Montant::unites(montant);
    t.createdAt = quand;
    return t;
}

Fournisseur fournisseur(qint64 id, const QString& nom) {
    Fournisseur f;
    f.id = id;
    f.nom = nom;
    return f;
}

QList<qint64> ids(const QList<FournisseurTransaction>& l) {
    QList<qint64> r;
    for (const FournisseurTransaction& t : l) r << t.id;
    return r;
}

const QDate kJour(2026, 3, 10);

TEST(VersementsFiltres, UnJourChoisiGardeSesDeuxBornesEtPasLeLendemain) {
    EtatVersements e;
    // Rows 1 and 2 stand at the first and last second of the day, rows 3 and 4 one second outside
    // it on either side. The two bounds are bare dates, so the end date has to cover its whole
    // day.
    e.remplacer({ligne(1, "debit", 100, QDateTime(kJour, QTime(0, 0))),
                 ligne(2, "debit", 100, QDateTime(kJour, QTime(23, 59, 59))),
                 ligne(3, "debit", 100, QDateTime(kJour.addDays(1), QTime(0, 0))),
                 ligne(4, "debit", 100, QDateTime(kJour.addDays(-1), QTime(23, 59, 59)))},
                {});
    e.du = kJour;
    e.au = kJour;
    EXPECT_EQ(ids(e.filtered()), (QList<qint64>{1, 2}));
    // Rows shown over rows loaded.
    EXPECT_EQ(e.texteCompte(), "2 / 4");
}

TEST(VersementsFiltres, FournisseurEtTypeSeCumulent) {
    EtatVersements e;
    const QDateTime t(kJour, QTime(9, 0));
    e.remplacer({ligne(1, "debit", 100, t, 1), ligne(2, "paiement", 50, t, 1), ligne(3, "paiement", 70, t, 2),
                 ligne(4, "annulation", 30, t, 1)},
                {fournisseur(1, "SOBEBRA"), fournisseur(2, "AGB")});
    // Supplier 1 leaves rows 1, 2 and 4. The type added next keeps row 2 alone: row 3 is a payment
    // too, but from supplier 2.
    e.fournisseurId = 1;
    EXPECT_EQ(ids(e.filtered()), (QList<qint64>{1, 2, 4}));
    e.type = QStringLiteral("paiement");
    EXPECT_EQ(ids(e.filtered()), (QList<qint64>{2}));
    e.reset();
    EXPECT_FALSE(e.filtreActif());
    EXPECT_EQ(e.filtered().size(), 4);
}

TEST(VersementsTotaux, UneAnnulationNEntreDansAucunTotalMaisOteSaDetteDuSolde) {
    const QDateTime t(kJour, QTime(9, 0));
    // A received order of 20 000 paid 5 000, then cancelled: the ledger carries its net 15 000 back.
    const Totaux x = totaux({ligne(1, "debit", 20000, t), ligne(2, "paiement", 5000, t),
                             ligne(3, "annulation", 15000, t), ligne(4, "debit", 2500, t)});
    EXPECT_EQ(x.debits, Montant::unites(22500));
    EXPECT_EQ(x.paiements, Montant::unites(5000));
    EXPECT_EQ(x.solde(), Montant::unites(2500));
}

TEST(VersementsTotaux, SansTransactionToutEstAZero) {
    EtatVersements e;
    EXPECT_EQ(e.texteVide(), "Aucune transaction enregistrée");
    const Totaux x = totaux(e.filtered());
    EXPECT_EQ(x.solde(), Montant());
    // The list is as empty as before, but an active filter changes the message, so the user can
    // tell "nothing recorded" from "nothing matches".
    e.type = QStringLiteral("debit");
    EXPECT_EQ(e.texteVide(), "Aucune transaction pour ces critères");
    EXPECT_EQ(e.texteCompte(), "0 / 0");
}

TEST(VersementsTextes, QuantitesEtTypes) {
    EXPECT_EQ(fmtQte(Quantite::entiere(3)), "3");
    // A point for decimals and no grouping of thousands, unlike amounts. A cancellation, further
    // down, reads as a debit.
    EXPECT_EQ(fmtQte(Quantite::milliemes(2500)), "2.5");
    EXPECT_EQ(fmtQte(Quantite::entiere(1200)), "1200");
    EXPECT_EQ(libelleType(QStringLiteral("paiement")), "Paiement");
    EXPECT_EQ(libelleType(QStringLiteral("annulation")), "Débit");
}

TEST(VersementsTextes, LesLignesDeFiltreDuDocument) {
    EtatVersements e;
    e.remplacer({}, {fournisseur(1, "SOBEBRA"), fournisseur(2, QString())});
    EXPECT_TRUE(e.lignesFiltres().isEmpty());
    // An open start is printed as "…", and one bound is enough to produce the period line.
    e.au = QDate(2026, 3, 31);
    EXPECT_EQ(e.lignesFiltres(), QStringList{"Période : … → 31/03/2026"});
    e.du = QDate(2026, 3, 1);
    e.fournisseurId = 1;
    e.type = QStringLiteral("debit");
    EXPECT_EQ(e.lignesFiltres(),
              (QStringList{"Période : 01/03/2026 → 31/03/2026", "Fournisseur : SOBEBRA", "Type : Débit"}));
    // An id with no supplier behind it drops its line and leaves the others; a supplier whose name
    // is missing, tried next, is treated the same way.
    e.fournisseurId = 9;  // no longer in the list
    e.type = QStringLiteral("paiement");
    EXPECT_EQ(e.lignesFiltres(), (QStringList{"Période : 01/03/2026 → 31/03/2026", "Type : Paiement"}));
    e.fournisseurId = 2;  // a supplier without a name
    EXPECT_EQ(e.lignesFiltres().size(), 2);
}

}  // namespace
