/*
 * Builds a till state over fake devices and a fixed clock, so that tests can drive sales and read
 * the outcome without a screen. SetUp connects the state's signals to plain members, then fills
 * the catalogue; tests add lines through the helpers and look at the basket, the messages or the
 * frames sent to the devices. Device work may run in background tasks, so both trames() and
 * TearDown wait for them to end. A derived fixture that replaces the state loses the catalogue and
 * the connections, and has to set up again what it needs.
 */
#pragma once
// The till's state alone, without window or server: a small catalogue of a drinks shop, the fake
// devices, and what the state asked the screen to show (messages, focus) and the display to write.

#include "faux_peripheriques.h"
#include "core/widgets/tache.h"
#include "screens/shared/panier/panier_model.h"
#include "screens/vente/vente_etat.h"

#include <gtest/gtest.h>

#include <memory>

namespace venteetat {

// Plain values in a fixed order, so that a product can be written as a short braced list. The
// order of the fields is part of the contract: moving one would silently change the meaning of
// existing lists.
struct Produit {
    qint64 id = 0;
    QString nom;
    qint64 pv = 0;
    double stock = 0;
    double casier = 0;
    QString codeBarre{};
    bool decouvert = false;
    bool auPoids = false;
    QString codeBalance{};
    double reserve = 0;
    bool jour = true;
};

inline StockProduit produit(const Produit& d) {
    StockProduit p;
    p.id = d.id;
    p.nom = d.nom;
    p.pvStandard = Montant::unites(d.pv);
    p.stockActuel = Quantite::depuisDouble(d.stock);
    p.qteParCasier = Quantite::depuisDouble(d.casier);
    p.codeBarre = d.codeBarre;
    p.venteADecouvert = d.decouvert;
    p.venduAuPoids = d.auPoids;
    p.codeBalance = d.codeBalance;
    p.stockReserve = Quantite::depuisDouble(d.reserve);
    p.disponibleJour = d.jour;
    return p;
}

inline Quantite q(double v) { return Quantite::depuisDouble(v); }
inline Montant m(qint64 v) { return Montant::unites(v); }

class EtatVente : public ::testing::Test {
protected:
    void SetUp() override {
        etat = std::make_unique<VenteEtat>(nullptr, nullptr, periph, horloge);
        QObject::connect(etat.get(), &VenteEtat::message, etat.get(),
                         [this](const QString& t, VenteEtat::GenreMessage g) {
                             messages << t;
                             genres << g;
                         });
        QObject::connect(etat.get(), &VenteEtat::focusDemande, etat.get(), [this](VenteEtat::Champ c) { focus = c; });
        etat->_donnees()._chargement = false;
        etat->_donnees()._nomBoutique = QStringLiteral("Cave Akwaba");
        // Product 4 has no stock but may be sold all the same, 5 and 6 are sold by weight, and 7
        // is the only one not available today.
        etat->_definirProduits({
            produit({1, QStringLiteral("Castel 65cl"), 500, 60, 24, QStringLiteral("6001234000011")}),
            produit({2, QStringLiteral("Flag 33cl"), 400, 10, 6, QStringLiteral("6001234000028")}),
            produit({3, QStringLiteral("Heineken 33cl"), 600, 200, 0, QStringLiteral("2009990125000")}),
            produit({4, QStringLiteral("Glace pilée"), 300, 0, 0, {}, true}),
            produit({5, QStringLiteral("Viande braisée"), 4000, 20, 0, QStringLiteral("2001230125000"), false, true,
                     QStringLiteral("00123")}),
            produit({6, QStringLiteral("Poisson fumé"), 3000, 30, 0, {}, false, true, QStringLiteral("123")}),
            produit({7, QStringLiteral("Ancienne cuvée"), 9000, 3, 0, {}, false, false, {}, 0, false}),
        });
    }
    void TearDown() override {
        // Tasks must end before the state goes, or one still running could reach a destroyed
        // object.
        tache::attendreFin();
        etat.reset();
    }

    // The reference points into the state's own list and holds only until that list changes. An
    // unknown id throws, so a mistyped one fails the test at once.
    const StockProduit& p(qint64 id) const {
        for (const StockProduit& x : etat->_donnees()._produits)
            if (x.id == id) return x;
        throw std::runtime_error("produit absent");
    }
    // The quick-entry road: select, type quantity (and price when given), add.
    void ajouter(qint64 id, const QString& qte, const QString& prix = {}) {
        etat->choisirProduit(p(id));
        etat->_panierVente().definirQuantite(qte);
        // Without a price, the one the state has set for the product is kept.
        if (!prix.isEmpty()) etat->_panierVente().definirPrix(prix);
        etat->ajouterLigne();
    }
    PanierModel& panier() const { return *etat->_panier(); }
    QString dernierMessage() const { return messages.isEmpty() ? QString() : messages.last(); }
    QList<FauxPeripheriques::Trame> trames() {
        // Frames written by a task still running would otherwise be missing from the list.
        tache::attendreFin();
        return periph->trames();
    }

    HorlogeFixe horloge{QDateTime(QDate(2026, 3, 2), QTime(10, 0))};
    std::shared_ptr<FauxPeripheriques> periph = std::make_shared<FauxPeripheriques>();
    std::unique_ptr<VenteEtat> etat;
    QStringList messages;
    QList<VenteEtat::GenreMessage> genres;
    std::optional<VenteEtat::Champ> focus;
};

}  // namespace venteetat
