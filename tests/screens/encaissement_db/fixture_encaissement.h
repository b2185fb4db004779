/*
 * Fills the test database with a small shop and gives the tests the steps of a cashing: store a
 * sale, open a screen, choose the sale, pay it. SetUp() inserts the users, the register and the
 * drinks the helpers rely on, so ligne() and attente() work only after it. A test usually stores
 * sales with attente(), gets a Poste from ouvrir(), then calls choisir() and payer() on it. Reads
 * and payments end later than the call that starts them, so these helpers wait on the screen's own
 * state before handing control back. TearDown() destroys the windows before anything they point
 * at.
 */
#pragma once
// The cashing-in screen against the real database: a register, two cashiers on it (each may sit at a
// post of its own, with a DatabaseService of its own), a waiter, two drinks, pending sales made by the
// shop's own service, and the screen opened in a window once its first read is done.

#include "core/widgets/couche_modale.h"
#include "core/widgets/dialogue_superpose.h"
#include "core/widgets/tache.h"
#include "faux_session.h"
#include "platform/preferences.h"
#include "screens/encaissement/caisse_encaissement_screen.h"
#include "screens/encaissement/dialog_paiement_encaissement.h"
#include "screens/shared/services_application.h"
#include "services/commun/database_service.h"
#include "services/impression/imprimante_ticket.h"
#include "services/commandes/vente_en_attente_service.h"
#include "support/attente.h"
#include "support/db/base_de_test.h"
#include "support/db/services_factices.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

namespace encaissementecran {

// A cashier attached to register 1.
class Caissier : public FauxSession {
public:
    // connecterComme() runs first, so the id and names assigned after it are the ones that stay.
    Caissier(qint64 uid, const QString& p, const QString& n) {
        connecterComme(QStringLiteral("caissier"));
        id = uid;
        prenom = p;
        nom = n;
    }
    // A test can reset this to get a cashier without a register: caisseId() is then empty and so
    // is caisseNom().
    std::optional<qint64> caisse = 1;
    std::optional<qint64> caisseId() const override { return caisse; }
    QString caisseNom() const override { return caisse ? QStringLiteral("Caisse 1") : QString(); }
};

// One post: its window and the screen in it.
struct Poste {
    std::unique_ptr<QWidget> fenetre;
    // Not owned here: in ouvrir() the window is its parent and deletes it, so the pointer is good
    // only as long as fenetre.
    CaisseEncaissementScreen* ecran = nullptr;

    QWidget* w() const { return fenetre.get(); }
    DialogPaiementEncaissement* paiement() const {
        // A closed dialog can still be among the window's children, hence the estFerme() check;
        // nullptr means no payment dialog is open.
        for (auto* d : fenetre->findChildren<DialogPaiementEncaissement*>(QString(), Qt::FindDirectChildrenOnly))
            if (!d->estFerme()) return d;
        return nullptr;
    }
    DialogueSuperpose* dialogue(const QString& nom) const {
        for (auto* d : DialogueSuperpose::ouverts(fenetre.get()))
            if (d->objectName() == nom) return d;
        return nullptr;
    }
    // Gives an empty string when no warning is open, so a test that expects a sentence fails on
    // the comparison instead of crashing.
    QString texteAvertissement() const {
        auto* d = dialogue(QStringLiteral("avertissement"));
        auto* l = d ? d->findChild<QLabel*>(QStringLiteral("messageAvertissement")) : nullptr;
        return l ? l->text() : QString();
    }
    void cliquer(QWidget* dans, const QString& nom) const {
        auto* b = dans ? dans->findChild<QAbstractButton*>(nom) : nullptr;
        // A fatal assertion leaves only this function: the failure is recorded, but the calling
        // test goes on without the click.
        ASSERT_TRUE(b) << nom.toStdString();
        b->click();
    }
    void fermerAvertissement() const {
        if (auto* d = dialogue(QStringLiteral("avertissement"))) d->fermer(0);
        QApplication::processEvents();
    }
};

class EncaissementDb : public testsupport::BaseDeDonneesTest {
protected:
    // The post's printer over the settings each test stores.
    ImprimantePoste imprimantePoste;
    // Stopped at one moment and handed to the screens ouvrir() builds, so nothing they derive from
    // the time changes between runs.
    HorlogeFixe horloge{QDateTime(QDate(2026, 3, 2), QTime(12, 30))};

    void SetUp() override {
        BaseDeDonneesTest::SetUp();
        // Skipping in the base SetUp() only marks the test and returns from there; without this
        // line the inserts below would still run.
        if (IsSkipped()) return;
        viderPreferences();
        // These ids are repeated elsewhere in the fixture: 7 and 8 are awa and kofi, 9 is the
        // waiter attente() writes, and register 1 is the one a Caissier is attached to.
        sql("INSERT INTO utilisateurs (id, nom, prenom, login, role) VALUES (7, 'Diop', 'Awa', 'awa', 'caissier'), "
            "(8, 'Traoré', 'Kofi', 'kofi', 'caissier'), (9, 'Koné', 'Alice', 'alice', 'serveur')");
        sql("INSERT INTO caisses (id, nom, actif) VALUES (1, 'Caisse 1', 1)");
        castel = qint64(sql("INSERT INTO tarifs (nom, pv_standard, stock_actuel, qte_par_casier) VALUES "
                            "('Castel 65cl', 500, 100, 12)")
                            .dernierId);
        flag = qint64(sql("INSERT INTO tarifs (nom, pv_standard, stock_actuel, qte_par_casier) VALUES ('Flag 65cl', "
                          "1000, 50, 12)")
                          .dernierId);
        sv.db = &db();
        sv.session = &awa;
    }
    void TearDown() override {
        // The windows go while the database and the sessions they were given still exist. Running
        // tasks are then waited for, and only after that does the base class take its part down.
        a = {};
        b = {};
        tache::attendreFin();
        viderPreferences();
        BaseDeDonneesTest::TearDown();
    }
    // Run before and after each test, because the settings live in a file that outlasts the
    // fixture. The cleared file is written by sync() before the printer's configuration is
    // invalidated, so a later read finds it empty.
    void viderPreferences() {
        QSettings s(preferences::fichier(), QSettings::IniFormat);
        s.clear();
        s.sync();
        imprimantePoste.invaliderConfig();
    }

    // The product is read again on each call, so it carries its current stock. The price is free:
    // Flag can be sold at 950 although its standard price is 1000. The id must exist, since
    // first() needs a row.
    LigneVente ligne(qint64 produit, int64_t quantite, int64_t prix, bool lot = false) {
        LigneVente l;
        l.produit =
            StockProduit::fromJson(sql("SELECT * FROM tarifs WHERE id = :id", {{"id", produit}}).lignes.first());
        l.quantite = Quantite::entiere(quantite);
        l.prixUnitaire = Montant::unites(prix);
        l.venteEnLot = lot;
        return l;
    }
    // A pending sale made at the till by Awa, for the waiter given.
    qint64 attente(QList<LigneVente> lignes, const QString& serveur = {}, const QString& client = {}) {
        NouvelleVenteEnAttente n;
        n.clientNom = client.isEmpty() ? QStringLiteral("Client de passage") : client;
        n.lignes = std::move(lignes);
        // The waiter's id is 9 whatever name is given; without a name the sale has no waiter set.
        if (!serveur.isEmpty()) {
            n.serveurId = 9;
            n.serveurNom = serveur;
        }
        const auto id = VenteEnAttenteService(db(), awa).creerVenteEnAttente(n);
        // A function that returns a value can't use a fatal assertion, so a refused sale is
        // recorded as a failure and the caller gets 0.
        EXPECT_TRUE(id.has_value());
        return id.value_or(0);
    }
    QString statut(qint64 folio) { return valeur("SELECT statut FROM folios WHERE id = :id", {{"id", folio}}); }
    QString stock(qint64 produit) {
        return valeur("SELECT stock_actuel FROM tarifs WHERE id = :id", {{"id", produit}});
    }
    // The caller owns the service and must keep it longer than the screen opened on it, which
    // receives only a pointer.
    std::unique_ptr<DatabaseService> nouveauPoste() {
        auto d = std::make_unique<DatabaseService>(testsupport::dependancesDeTest());
        d->init(testsupport::identifiantsTest().utilisateur);
        return d;
    }

    Poste ouvrir(DatabaseService& base, const SessionUtilisateur& session, QSize taille = {1280, 800},
                 bool embedded = false) {
        Poste p;
        p.fenetre = std::make_unique<QWidget>();
        p.fenetre->resize(taille);
        auto* v = new QVBoxLayout(p.fenetre.get());
        v->setContentsMargins(0, 0, 0, 0);
        p.ecran = new CaisseEncaissementScreen(&base, &session, imprimantePoste, horloge, embedded, p.fenetre.get());
        v->addWidget(p.ecran);
        p.fenetre->show();
        // The counter goes up after a failed read as well, so this proves that the first read has
        // ended, not that it brought sales.
        const bool pret = testsupport::attendre([&] { return p.ecran->etat().chargementsTermines() > 0; }, 20000);
        EXPECT_TRUE(pret);
        QApplication::processEvents();
        return p;
    }
    // Chooses a sale as a tap on its row does, and waits for its lines.
    void choisir(Poste& p, qint64 id) {
        // The wait is for the selection to grow, so the sale must be in the list and not yet
        // chosen; otherwise the wait runs out and the assertion fails.
        const int avant = int(p.ecran->etat().selection().size());
        for (const VenteAEncaisser& v : p.ecran->etat().ventes())
            if (v.id == id) p.ecran->etat().basculerSelection(v);
        ASSERT_TRUE(testsupport::attendre([&] {
            return p.ecran->etat().selection().size() > avant && !p.ecran->etat().chargementLignes() &&
                   tache::enCours() == 0;
        }));
    }
    // Opens the payment dialog, types the amount received, confirms, waits for the road to settle.
    DialogPaiementEncaissement* payer(Poste& p, const QString& recu) {
        DialogPaiementEncaissement* d = p.ecran->_ouvrirPaiementPuisEncaisser();
        EXPECT_TRUE(d);
        if (!d) return nullptr;
        d->champRecu()->setText(recu);
        // Qt emits textEdited only for real typing, not for setText(), so it is sent by hand to
        // make the dialog react as it does to the keyboard.
        Q_EMIT d->champRecu()->textEdited(recu);
        d->confirmer();
        // The dialog may be deleted once the cashing succeeds. The guarded pointer then turns
        // null, which ends the wait too, and the caller gets either nullptr or the dialog that
        // stayed open.
        QPointer<DialogPaiementEncaissement> garde(d);
        EXPECT_TRUE(testsupport::attendre([&] { return !garde || !garde->confirmationEnCours(); }, 20000));
        return garde;
    }

    Caissier awa{7, QStringLiteral("Awa"), QStringLiteral("Diop")};
    Caissier kofi{8, QStringLiteral("Kofi"), QStringLiteral("Traoré")};
    // What the main page and its routes are given: this test's database, session and printer.
    ServicesApplication sv{imprimantePoste};
    qint64 castel = 0, flag = 0;
    std::unique_ptr<DatabaseService> posteB;  // outlives the screens, reset in TearDown
    Poste a, b;
};

}  // namespace encaissementecran
