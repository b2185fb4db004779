#pragma once
// The waiter screens against the real database: a waiter signed in on this post (module 14 as the
// "serveur" role has it), a cashier's account and a register, a few drinks, and a screen opened in a
// window once its first read is done.

#include "core/widgets/tache.h"
#include "faux_session.h"
#include "services_de_test.h"
#include "support/attente.h"
#include "support/db/base_de_test.h"

#include <QApplication>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

namespace commandesecran {

class CommandesDb : public testsupport::BaseDeDonneesTest {
protected:
    static constexpr qint64 kServeur = 7;
    static constexpr qint64 kCaissier = 8;

    void SetUp() override {
        BaseDeDonneesTest::SetUp();
        if (IsSkipped()) return;
        serveur.prenom = QStringLiteral("Moussa");
        serveur.nom = QStringLiteral("Koné");
        serveur.connecterComme(QStringLiteral("serveur"));
        sql("INSERT INTO utilisateurs (id, nom, prenom, login, role) VALUES (7, 'Koné', 'Moussa', 'moussa', "
            "'serveur'), (8, 'Traoré', 'Kofi', 'kofi', 'caissier'), (9, 'Bamba', 'Zoé', 'zoe', 'serveur')");
        sql("INSERT INTO caisses (id, nom, actif) VALUES (1, 'Caisse 1', 1), (2, 'Caisse bar', 1)");
        sv.db = &db();
        sv.session = &serveur;
    }
    void TearDown() override {
        fenetre.reset();
        tache::attendreFin();
        BaseDeDonneesTest::TearDown();
    }

    qint64 produit(const QString& nom, int64_t pv, int64_t stock, const QString& code = {}, bool duJour = true,
                   bool decouvert = false) {
        return qint64(sql("INSERT INTO tarifs (nom, pv_standard, stock_actuel, code_barre, disponible_jour, "
                          "vente_a_decouvert) VALUES (:nom, :pv, :stock, :code, :jour, :dec)",
                          {{"nom", nom},
                           {"pv", Montant::unites(pv)},
                           {"stock", Quantite::entiere(stock)},
                           {"code", code.isEmpty() ? SqlValeur() : SqlValeur(code)},
                           {"jour", duJour ? 1 : 0},
                           {"dec", decouvert ? 1 : 0}})
                          .dernierId);
    }
    QString stock(qint64 id) { return valeur("SELECT stock_actuel FROM tarifs WHERE id = :id", {{"id", id}}); }

    // The screen, in a window of that size, once `pret` holds.
    template <class Ecran>
    Ecran* ouvrir(Ecran* e, QSize taille, const std::function<bool()>& pret) {
        fenetre = std::make_unique<QWidget>();
        fenetre->resize(taille);
        auto* v = new QVBoxLayout(fenetre.get());
        v->setContentsMargins(0, 0, 0, 0);
        e->setParent(fenetre.get());
        v->addWidget(e);
        fenetre->show();
        if (!testsupport::attendre(pret, 20000)) return nullptr;
        QApplication::processEvents();
        return e;
    }

    FauxSession serveur;
    // What the main page and its routes are given: this test's database and session.
    ServicesDeTest sv;
    std::unique_ptr<QWidget> fenetre;
};

}  // namespace commandesecran
