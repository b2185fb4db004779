// Every field where a quantity is typed reads it the same way: the forms a person types (and the
// program's own writing of a quantity, "1 234" with any of its three spaces) through each screen's
// entry, each field then keeping its own rule for what does not read and for what is not above 0.

#include "core/utils/formatters.h"
#include "core/utils/horloge.h"
#include "screens/caisse/verification_stock_etat.h"
#include "screens/fournisseurs/commandes_etat.h"
#include "screens/retours/echange_produit_etat.h"
#include "screens/retours/retour_produit_etat.h"
#include "screens/shared/formats_vente.h"
#include "screens/stock/inventaire_etat.h"
#include "screens/stock/transfert_magasin_etat.h"
#include "screens/vente/panier_vente.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <functional>

namespace lecture_quantite_test {

// The no-break space and the narrow no-break space are given by code, since in the source they
// would look like an ordinary space.
const QChar kInsecable(0x00A0);
const QChar kFine(0x202F);

// Quantities are counted in thousandths: q(1500) is 1.5 and q(1234000) is 1234.
Quantite q(qint64 milliemes) { return Quantite::milliemes(milliemes); }

struct Forme {
    const char* nom;
    QString saisie;
    // What the text reads as before any field's rule applies: "-3" does read, as -3000
    // thousandths, while "abc" and the empty text give no value.
    std::optional<Quantite> lue;
};

const QList<Forme>& formes() {
    // Built on the first call and kept, so the returned reference stays valid. The entry written
    // by texteQuantite checks that the program can read back its own output, 1234.5 here.
    static const QList<Forme> f{
        {"espaceOrdinaire", QStringLiteral("1 234"), q(1234000)},
        {"espaceInsecable", QStringLiteral("1") + kInsecable + QStringLiteral("234"), q(1234000)},
        {"espaceFine", QStringLiteral("1") + kFine + QStringLiteral("234"), q(1234000)},
        {"ecritureDuProgramme", texteQuantite(q(1234500)), q(1234500)},
        {"virgule", QStringLiteral("1,5"), q(1500)},
        {"virguleFinale", QStringLiteral("12,"), q(12000)},
        {"vide", QString(), std::nullopt},
        {"lettres", QStringLiteral("abc"), std::nullopt},
        {"negatif", QStringLiteral("-3"), q(-3000)},
    };
    return f;
}

// What a field makes of a text that does not read, or of a quantity not above 0.
enum class Regle {
    rienLu,           // it stays unread
    zero,             // it counts as 0
    refusNonPositif,  // the field takes only a quantity above 0
};

struct Entree {
    const char* nom;
    Regle regle;
    // Builds the screen's state anew on each call, so one form typed cannot affect the next, and
    // returns what the field holds afterwards, or no value if it kept none.
    std::function<std::optional<Quantite>(const QString&)> lire;
};

StockProduit produit() {
    StockProduit p;
    // The stock check entry below finds its line by this id.
    p.id = 7;
    p.nom = QStringLiteral("Flag 65 cl");
    p.prixAchat = Montant::unites(500);
    return p;
}

QList<Entree> entrees() {
    // A fixed moment keeps the results independent of the day the test runs. The lambdas copy it,
    // because they are called after this function has returned.
    const QDateTime maintenant(QDate(2026, 3, 5), QTime(10, 0));
    return {
        {"receptionCommande", Regle::zero,
         [](const QString& t) -> std::optional<Quantite> {
             StockAppro a;
             a.lignes.append(StockApproLigne{});
             a.lignes[0].id = 11;
             commandesetat::Reception r(a, QDate(2026, 3, 5));
             // The typed texts are keyed by the line's id, 11, and not by its position.
             r.textesQuantite[11] = t;
             return r.quantite(11);
         }},
        {"bonDeCommande", Regle::zero,
         [](const QString& t) -> std::optional<Quantite> {
             commandesetat::SaisieCommande s({produit()}, QDate(2026, 3, 5));
             s.definirQuantite(0, t);
             return s.lignes().value(0).quantite;
         }},
        {"saisieRapideCommandeDirecte", Regle::refusNonPositif,
         [maintenant](const QString& t) -> std::optional<Quantite> {
             commandesetat::CommandeDirecte c(QList<StockProduit>{produit()}, QList<Emballage>{}, maintenant);
             c.selectionner(produit());
             // A refused entry adds no line, so the refusal itself is reported as no value.
             if (!c.ajouter(t, QStringLiteral("500"))) return std::nullopt;
             return c.lignes().value(0).quantite;
         }},
        {"ligneCommandeDirecte", Regle::refusNonPositif,
         [maintenant](const QString& t) -> std::optional<Quantite> {
             commandesetat::CommandeDirecte c(QList<StockProduit>{produit()}, QList<Emballage>{}, maintenant);
             c.selectionner(produit());
             // A line must exist before its quantity can be edited, so a valid one is added first.
             // Its quantity of 1 is never returned for a refused text, since the refusal is
             // reported instead.
             c.ajouter(QStringLiteral("1"), QStringLiteral("500"));
             if (!c.definirQuantite(0, t)) return std::nullopt;
             return c.lignes().value(0).quantite;
         }},
        {"quantiteRetour", Regle::zero,
         [maintenant](const QString& t) -> std::optional<Quantite> {
             RetourProduitEtat e(maintenant);
             e.qteSaisie = t;
             return e.qteLue();
         }},
        {"panierRetour", Regle::zero,
         [](const QString& t) { return std::optional(retoursecran::lireQuantitePanier(t)); }},
        {"ligneEchange", Regle::zero,
         [](const QString& t) {
             EchangeEtat::Ligne l;
             l.qte = t;
             return std::optional(l.quantite());
         }},
        {"clavierVente", Regle::zero,
         [](const QString& t) {
             PanierVente p(nullptr);
             p.definirQuantite(t);
             return std::optional(p.quantiteSaisie(false));
         }},
        {"ligneVente", Regle::zero, [](const QString& t) { return std::optional(vente::lireQuantite(t)); }},
        {"verificationStock", Regle::rienLu,
         [](const QString& t) {
             const HorlogeFixe horloge(QDateTime(QDate(2026, 3, 5), QTime(10, 0)));
             EntreesCorrection e{.horloge = horloge};
             e.produits = {produit()};
             VerificationStockEtat v(e);
             // The count is entered and read back under the product's id, 7.
             v.saisirCompte(7, t);
             return v.compteLu(7);
         }},
        {"inventaire", Regle::rienLu, [](const QString& t) { return inventaires::lireSaisie(t); }},
        {"transfertEtDefectueux", Regle::zero,
         [](const QString& t) { return std::optional(operationsstock::lireQuantite(t)); }},
    };
}

std::optional<Quantite> attendu(const Forme& f, Regle r) {
    switch (r) {
        case Regle::rienLu:
            // The reading is passed on untouched: "abc" stays without a value and "-3" stays -3.
            return f.lue;
        case Regle::zero:
            // Only a text that does not read becomes 0. A negative quantity is not clamped: "-3"
            // is still expected as -3.
            return f.lue.value_or(Quantite());
        case Regle::refusNonPositif:
            // Here "-3" and "abc" end alike, with no value, while "1,5" is kept as 1.5.
            return f.lue && *f.lue > Quantite() ? f.lue : std::nullopt;
    }
    // The switch handles each value of the enum; this return only gives the function a result on
    // every path.
    return std::nullopt;
}

std::string texte(const std::optional<Quantite>& v) { return v ? v->texte().toStdString() : "(rien)"; }

TEST(LectureQuantite, ChaqueChampLitLesFormesTapeesCommeLesAutres) {
    // Each entry meets each form, and EXPECT rather than ASSERT lets the loop go on, so one run
    // lists all the mismatches by field and form.
    for (const Entree& e : entrees())
        for (const Forme& f : formes()) {
            // Read once and kept, so the value compared is also the one printed.
            const std::optional<Quantite> lu = e.lire(f.saisie);
            EXPECT_EQ(lu, attendu(f, e.regle)) << e.nom << " / " << f.nom << " : " << texte(lu);
        }
}

}  // namespace lecture_quantite_test
