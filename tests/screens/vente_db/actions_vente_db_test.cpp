// The till's side actions, grid and products of the day against the real database, and the post's
// own devices on pseudo-terminals: a scale read on demand into a line and the customer display's
// frames through a whole sale.

#include "caisse_fixture.h"
#include "core/widgets/barre_message.h"
#include "core/widgets/dialogue_superpose.h"
#include "core/widgets/tache.h"
#include "peripheriques/support/pseudo_terminal.h"
#include "platform/preferences.h"
#include "platform/serie/libserialport_table.h"
#include "screens/dashboard/module_routes.h"
#include "screens/retours/echange_produit_dialog.h"
#include "screens/vente/actions_vente.h"
#include "screens/vente/dialog_produits_du_jour.h"
#include "screens/vente/entete_vente.h"
#include "screens/vente/grille_produits.h"
#include "screens/shared/panier/panier_model.h"
#include "services/commun/database_service.h"
#include "services/commun/droits_session.h"
#include "services/impression/ticket_printer_config.h"
#include "support/attente.h"
#include "support/rendu.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace venteecran {
namespace {

// Where a test leaves a picture of what the cashier sees (TOLVANE_CAPTURES), when asked.
void capturer(QWidget* fenetre, const QString& nom) {
    if (testsupport::capturesDemandees()) testsupport::capturer(*fenetre, nom);
}

// Reads the message bar now shown in the widget's top-level window. With no bar it returns an
// empty string, so waiting loops can compare the text without a null check.
QString texteBarre(QWidget* w) {
    BarreMessage* b = BarreMessage::courante(w->window());
    return b ? b->texte() : QString();
}

TEST_F(CaisseDb, NouvelAvoirDeLEntetePourOrdinaire) {
    // Written before the screen is opened, so that it starts in list mode, where the header's
    // buttons are used.
    preferences::ecrire(QStringLiteral("vente_mode_grille"), false);
    creer({QStringLiteral("Castel 65cl"), 500, 60, 24});
    VenteScreen* e = ouvrir();
    ASSERT_TRUE(e);
    e->entete()->boutons().nouvelAvoir->click();
    auto ouverts = DialogueSuperpose::ouverts(fenetre.get());
    ASSERT_EQ(ouverts.size(), 1);
    DialogueSuperpose* d = ouverts.first();
    auto* montant = d->findChild<QLineEdit*>(QStringLiteral("avoirMontant"));
    auto* creerBtn = d->findChild<QPushButton*>(QStringLiteral("creerAvoir"));
    ASSERT_TRUE(montant && creerBtn);
    // Amounts that do not read leave the dialog open.
    for (const char* t : {"", "0", "1 500", "abc"}) {
        // "1 500" is refused here because of its space, although the till's discount field accepts
        // "1 000". Each text replaces the one before, so the refusals are independent.
        montant->setText(QString::fromUtf8(t));
        creerBtn->click();
        EXPECT_EQ(DialogueSuperpose::ouverts(fenetre.get()).size(), 1) << t;
    }
    montant->setText(QStringLiteral("2500"));
    // The spaces around the reason and the line break after the notes are there on purpose: the
    // stored values checked below have neither.
    d->findChild<QLineEdit*>(QStringLiteral("avoirMotif"))->setText(QStringLiteral("  Bouteille cassée "));
    d->findChild<QPlainTextEdit*>(QStringLiteral("avoirNotes"))->setPlainText(QStringLiteral("rendu demain\n"));
    capturer(fenetre.get(), QStringLiteral("nouvel_avoir"));
    creerBtn->click();
    ASSERT_TRUE(testsupport::attendre([&] { return texteBarre(e) == QStringLiteral("Avoir créé"); }));
    // Exactly one row also proves that the four refused amounts recorded nothing.
    ASSERT_EQ(compter(QStringLiteral("avoirs")), 1);
    // Reads one column without a WHERE clause, which is enough because the table was just checked
    // to hold a single row.
    auto col = [this](const char* c) {
        return valeur(QStringLiteral("SELECT %1 FROM avoirs").arg(QString::fromLatin1(c)));
    };
    EXPECT_EQ(col("client_nom"), QStringLiteral("Ordinaire"));
    // Compared as amounts and not as text, so the number of decimals the database returns does not
    // matter.
    EXPECT_EQ(Montant::lireOuZero(col("montant")), Montant::unites(2500));
    EXPECT_EQ(col("motif"), QStringLiteral("Bouteille cassée"));
    EXPECT_EQ(col("notes"), QStringLiteral("rendu demain"));
    // The credit note keeps who created it and at which till, the agent's name being stored as
    // text next to the id.
    EXPECT_EQ(col("cree_par"), QStringLiteral("7"));
    EXPECT_EQ(col("caisse_id"), QStringLiteral("1"));
    EXPECT_EQ(col("caisse_texte"), QStringLiteral("Caisse 1"));
    EXPECT_EQ(col("agent_nom_cache"), QStringLiteral("Awa Diop"));
    // The basket and the client were not touched.
    EXPECT_TRUE(e->etat()->_panier()->estVide());
    EXPECT_EQ(e->etat()->client().nom(), QStringLiteral("Ordinaire"));
}

// The receipt printer of the post, on loopback: what it was sent.
class ImprimanteBoucle {
public:
    // Listens on port 0, so the system picks a free port and port() tells which one. Bytes from
    // each connection are added to the same buffer; they arrive through signals, so the event loop
    // must run before texte() shows them.
    ImprimanteBoucle() {
        serveur_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&serveur_, &QTcpServer::newConnection, &serveur_, [this] {
            QTcpSocket* s = serveur_.nextPendingConnection();
            // The socket is the context object of its own connection, so the lambda is dropped
            // together with the socket.
            QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] { recu_ += s->readAll(); });
        });
    }
    quint16 port() const { return serveur_.serverPort(); }
    // Latin-1 gives one character per byte, so printer control bytes cannot break the decoding and
    // a plain ASCII ticket number can be searched for in the result.
    QString texte() const { return QString::fromLatin1(recu_); }

private:
    QTcpServer serveur_;
    QByteArray recu_;
};

// Joins the text of every label at any depth with "|", so a test can look for a sentence without
// knowing which label holds it, and print the whole on failure.
QString textesDe(QWidget* d) {
    QStringList t;
    for (auto* l : d->findChildren<QLabel*>()) t << l->text();
    return t.join(u'|');
}

// Buttons without text are left out. The order is kept, so comparing with a list checks the order
// of the choices as well as their wording.
QStringList boutonsDe(QWidget* d) {
    QStringList t;
    for (auto* b : d->findChildren<QPushButton*>())
        if (!b->text().isEmpty()) t << b->text();
    return t;
}

// Returns the first open dialog with that object name, or nullptr when there is none, which also
// lets a test wait for a dialog to close.
DialogueSuperpose* dialogueNomme(QWidget* fenetre, const QString& nom) {
    for (auto* d : DialogueSuperpose::ouverts(fenetre))
        if (d->objectName() == nom) return d;
    return nullptr;
}

// Each side action that records something asks whether to print its ticket, and "Imprimer" reaches
// the post's receipt printer, or the shared queue when the post relays its tickets.
class QuestionsImpression : public CaisseDb {
protected:
    void SetUp() override {
        CaisseDb::SetUp();
        // A skip raised in the base SetUp() only leaves that function, so it has to be tested here
        // before the session and the database are used.
        if (IsSkipped()) return;
        preferences::ecrire(QStringLiteral("vente_mode_grille"), false);
        session.connecterComme(QStringLiteral("caissier"), {1, 101, 111, codeDroit(Droit::avoirsBoissons)});
        castel = creer({QStringLiteral("Castel 65cl"), 500, 60, 24});
        // The exchange test takes the product at index 1, so a second product has to exist.
        creer({QStringLiteral("Flag 65cl"), 500, 40, 24});
    }
    // Points the post's receipt printer at the loopback server. With relais true the post hands
    // its tickets to the shared queue instead of printing them.
    void regler(bool relais) {
        TicketPrinterConfig c;
        c.wifiIp = QStringLiteral("127.0.0.1");
        c.wifiPort = imprimante.port();
        c.reporterTicketsSurPc = relais;
        c.sauvegarder();
        // Both printer services are told to drop the configuration they hold; otherwise they could
        // go on with the settings from before the save.
        periph->imprimante().invaliderConfig();
        sv.imprimante.invaliderConfig();
    }
    // Waits up to 20 seconds for the named dialog, since the question comes after the record is
    // written. The result of the wait is not needed: on a timeout the pointer is still null, so
    // callers must assert it before use.
    DialogueSuperpose* attendreQuestion(const char* nom) {
        DialogueSuperpose* d = nullptr;
        testsupport::attendre([&] { return (d = dialogueNomme(fenetre.get(), QString::fromLatin1(nom))); }, 20000);
        return d;
    }
    ImprimanteBoucle imprimante;
    qint64 castel = 0;
};

TEST_F(QuestionsImpression, NouvelAvoirImprimeSurLImprimanteDuPoste) {
    regler(false);
    VenteScreen* e = ouvrir();
    ASSERT_TRUE(e);
    e->entete()->boutons().nouvelAvoir->click();
    // value(0) gives a null pointer on an empty list where first() would be invalid, so the
    // assertion below reports a missing dialog cleanly.
    DialogueSuperpose* d = DialogueSuperpose::ouverts(fenetre.get()).value(0);
    ASSERT_TRUE(d);
    d->findChild<QLineEdit*>(QStringLiteral("avoirMontant"))->setText(QStringLiteral("1500"));
    d->findChild<QPushButton*>(QStringLiteral("creerAvoir"))->click();
    DialogueSuperpose* q = attendreQuestion("choixImpressionAvoir");
    ASSERT_TRUE(q);
    // The number is the row's id padded to six digits: id 1 gives "AV-000001". It is built from
    // the database, so the test does not depend on which id was given.
    const QString numero =
        QStringLiteral("AV-%1").arg(valeur("SELECT id FROM avoirs").toLongLong(), 6, 10, QChar(u'0'));
    EXPECT_TRUE(textesDe(q).contains(QStringLiteral("Avoir %1 créé").arg(numero))) << textesDe(q).toStdString();
    EXPECT_TRUE(textesDe(q).contains(QStringLiteral("Voulez-vous imprimer le ticket d'avoir ?")));
    EXPECT_EQ(boutonsDe(q),
              (QStringList{QStringLiteral("Ignorer"), QStringLiteral("Aperçu"), QStringLiteral("Imprimer")}));
    capturer(fenetre.get(), QStringLiteral("question_avoir"));
    q->findChild<QPushButton*>(QStringLiteral("imprimer"))->click();
    // Printing goes through a socket in the background, so the test waits for the number to reach
    // the server. The queue checked next must stay empty, as this post prints for itself.
    ASSERT_TRUE(testsupport::attendre([&] { return imprimante.texte().contains(numero); }, 20000))
        << imprimante.texte().toStdString();
    EXPECT_EQ(compter(QStringLiteral("file_impression")), 0);
}

TEST_F(QuestionsImpression, ConsignerPuisImprimerRelaieLeTicket) {
    regler(true);
    VenteScreen* e = ouvrir({1280, 800}, ouverturesCaisse(sv));
    ASSERT_TRUE(e);
    e->actions()->_nouvelAvoirBoisson();
    DialogueSuperpose* d = attendreQuestion("dialogAvoirBoisson");
    ASSERT_TRUE(d);
    auto* table = d->findChild<QTableView*>(QStringLiteral("produitsConsignation"));
    // The products are loaded after the dialog opens, so the row search below has to wait for
    // them.
    ASSERT_TRUE(testsupport::attendre([&] { return table->model()->rowCount() > 0; }));
    int rang = 0;
    for (int r = 0; r < table->model()->rowCount(); ++r)
        if (table->model()->index(r, 0).data().toString() == u"Castel 65cl") rang = r;
    // Brings the row into view first: visualRect() is in viewport coordinates, and a click outside
    // the visible part would miss the row.
    table->scrollTo(table->model()->index(rang, 0));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                      table->visualRect(table->model()->index(rang, 0)).center());
    d->findChild<QLineEdit*>(QStringLiteral("quantiteAjoutConsignation"))->setText(QStringLiteral("3"));
    d->findChild<QPushButton*>(QStringLiteral("ajouterConsignation"))->click();
    d->findChild<QPushButton*>(QStringLiteral("creerConsignation"))->click();
    DialogueSuperpose* q = attendreQuestion("choixImpressionConsignation");
    ASSERT_TRUE(q);
    const QString id = valeur("SELECT id FROM avoirs_boissons_consignations");
    const QString titre = QStringLiteral("Consignation CB-%1 créée").arg(id.toLongLong(), 6, 10, QChar(u'0'));
    EXPECT_TRUE(textesDe(q).contains(titre)) << textesDe(q).toStdString();
    EXPECT_TRUE(textesDe(q).contains(QStringLiteral("Voulez-vous imprimer le ticket de consignation ?")));
    EXPECT_EQ(boutonsDe(q),
              (QStringList{QStringLiteral("Ignorer"), QStringLiteral("Aperçu"), QStringLiteral("Imprimer")}));
    EXPECT_EQ(texteBarre(e), titre);
    capturer(fenetre.get(), QStringLiteral("question_consignation"));
    q->findChild<QPushButton*>(QStringLiteral("imprimer"))->click();
    ASSERT_TRUE(testsupport::attendre([&] { return compter(QStringLiteral("file_impression")) == 1; }, 20000));
    // The queued ticket names its kind and the id of the consignment; that id travels in the
    // folio_id column although no sale is involved.
    EXPECT_EQ(valeur("SELECT CONCAT(type_document, '|', folio_id) FROM file_impression"),
              QStringLiteral("consignation|") + id);
    EXPECT_TRUE(imprimante.texte().isEmpty()) << "a relayed ticket is not printed here";
}

TEST_F(QuestionsImpression, EchangerPuisIgnorerNImprimeRien) {
    regler(false);
    VenteScreen* e = ouvrir({1280, 800}, ouverturesCaisse(sv));
    ASSERT_TRUE(e);
    e->actions()->_ouvrirEchangeProduit();
    EchangeProduitDialog* d = nullptr;
    ASSERT_TRUE(testsupport::attendre(
        [&] {
            // The cast sets d for each open dialog, so it is null again after one of another type.
            // The wait ends only when the exchange dialog exists and has finished loading, so its
            // product lists are filled.
            for (auto* x : DialogueSuperpose::ouverts(fenetre.get()))
                if ((d = qobject_cast<EchangeProduitDialog*>(x))) return !d->etat().chargement;
            return false;
        },
        20000));
    // Fills one line of the exchange. Both lines use the same object names for their fields, so
    // the search starts from the line's own widget and not from the dialog.
    const auto ligne = [d](const char* nom, int rang) {
        QWidget* l = d->findChild<QWidget*>(QString::fromLatin1(nom));
        auto* p = l->findChild<QComboBox*>(QStringLiteral("produitLigne"));
        p->setCurrentIndex(rang);
        // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the
        // user, so the signal is raised by hand to run whatever is connected to it.
        QMetaObject::invokeMethod(p, "activated", Q_ARG(int, rang));
        l->findChild<QLineEdit*>(QStringLiteral("qteLigne"))->setText(QStringLiteral("1"));
    };
    ligne("ligneRendue", 0);
    ligne("ligneReprise", 1);
    ASSERT_TRUE(d->boutonConfirmer()->isEnabled());
    d->boutonConfirmer()->click();
    DialogueSuperpose* q = attendreQuestion("ticketEchange");
    ASSERT_TRUE(q);
    const QString numero =
        QStringLiteral("ECHP-%1").arg(valeur("SELECT id FROM echanges_produits").toLongLong(), 6, 10, QChar(u'0'));
    EXPECT_TRUE(textesDe(q).contains(QStringLiteral("Échange %1 enregistré").arg(numero))) << textesDe(q).toStdString();
    EXPECT_TRUE(textesDe(q).contains(QStringLiteral("Voulez-vous imprimer le ticket ?")));
    EXPECT_EQ(boutonsDe(q),
              (QStringList{QStringLiteral("Ignorer"), QStringLiteral("Aperçu"), QStringLiteral("Imprimer")}));
    EXPECT_EQ(texteBarre(e), QStringLiteral("Échange %1 enregistré").arg(numero));
    q->findChild<QPushButton*>(QStringLiteral("annuler"))->click();
    ASSERT_TRUE(testsupport::attendre([&] { return !dialogueNomme(fenetre.get(), QStringLiteral("ticketEchange")); }));
    // Lets background work finish before checking that nothing was printed or queued; without it a
    // late ticket would go unnoticed.
    tache::attendreFin();
    EXPECT_EQ(compter(QStringLiteral("echanges_produits")), 1) << "the exchange stays recorded";
    EXPECT_EQ(compter(QStringLiteral("file_impression")), 0);
    EXPECT_TRUE(imprimante.texte().isEmpty());
}

// A cashier holding the presence right marks a waiter present from the till: stored in the cashier's
// name, offered at once, and carried by the next sale.
TEST_F(CaisseDb, UnServeurMarquePresentDepuisLaCaisse) {
    session.connecterComme(QStringLiteral("caissier"), {1, 101, 113});
    sql("INSERT INTO utilisateurs (nom, prenom, login, role, actif) VALUES ('Koffi', 'Yao', 'yao', 'serveur', 1)");
    // The waiter was inserted just before, so the highest id is his.
    const qint64 serveur = valeur("SELECT MAX(id) FROM utilisateurs").toLongLong();
    ASSERT_TRUE(ouvrir());
    VenteEtat* e = ecran->etat();
    ASSERT_EQ(e->_donnees()._serveurs.size(), 1);
    QStringList erreurs;
    // Error messages are gathered so that the wait below can stop at the first one, and the
    // failure then shows its text instead of a bare timeout.
    QObject::connect(e, &VenteEtat::message, e, [&](const QString& t, VenteEtat::GenreMessage g) {
        if (g == VenteEtat::GenreMessage::erreur) erreurs << t;
    });
    e->enregistrerPresences({serveur});
    ASSERT_TRUE(
        testsupport::attendre([&] { return e->_donnees()._serveursPresents.contains(serveur) || !erreurs.isEmpty(); }));
    EXPECT_TRUE(erreurs.isEmpty()) << erreurs.join(u'|').toStdString();
    // The row must carry 7, the id of the session's user, and not the waiter's own id.
    EXPECT_EQ(compter("serveurs_presence", "serveur_id = :s AND present = 1 AND marque_par = 7", {{"s", serveur}}), 1);
}

TEST_F(CaisseDb, ProduitsDuJourPourTousLesPostesEtLesCodesBarresToujours) {
    preferences::ecrire(QStringLiteral("vente_mode_grille"), false);
    creer({QStringLiteral("Castel 65cl"), 500, 60, 24, QStringLiteral("6001234000011")});
    creer({QStringLiteral("Flag 33cl"), 400, 10, 6});
    creer({QStringLiteral("Youki 1L"), 700, 0, 0});
    VenteScreen* e = ouvrir();
    ASSERT_TRUE(e);
    // Opens the dialog through its button and returns null when nothing opened or when the first
    // dialog is of another type. Each call gives a new pointer to be asserted.
    auto ouvrirDialogue = [&] {
        e->findChild<QPushButton*>(QStringLiteral("barreProduitsJour"))->click();
        auto l = DialogueSuperpose::ouverts(fenetre.get());
        return l.isEmpty() ? nullptr : qobject_cast<DialogProduitsDuJour*>(l.first());
    };
    DialogProduitsDuJour* d = ouvrirDialogue();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->model()->rowCount(), 3);
    d->findChild<QPushButton*>(QStringLiteral("toutDecocher"))->click();
    // With all rows unticked, ticking row 1 leaves "Flag 33cl" alone. The query below sorts by
    // name, Castel, Flag, Youki, hence "0,1,0".
    d->model()->toggle(1);
    capturer(fenetre.get(), QStringLiteral("produits_du_jour"));
    d->findChild<QPushButton*>(QStringLiteral("enregistrerProduitsJour"))->click();
    ASSERT_TRUE(testsupport::attendre([&] { return texteBarre(e) == QStringLiteral("Produits du jour mis à jour"); }));
    EXPECT_EQ(valeur(QStringLiteral("SELECT GROUP_CONCAT(disponible_jour ORDER BY nom) FROM tarifs")),
              QStringLiteral("0,1,0"));
    // The screen takes the choice without reloading.
    EXPECT_EQ(e->listeProduits()->model()->rowCount(), 1);

    // Nothing ticked: the list is empty, a scanned code still finds its product.
    d = ouvrirDialogue();
    ASSERT_TRUE(d);
    d->findChild<QPushButton*>(QStringLiteral("toutDecocher"))->click();
    d->findChild<QPushButton*>(QStringLiteral("enregistrerProduitsJour"))->click();
    ASSERT_TRUE(testsupport::attendre([&] { return e->listeProduits()->model()->rowCount() == 0; }));
    EXPECT_EQ(compter(QStringLiteral("tarifs"), QStringLiteral("disponible_jour = 1")), 0);
    e->etat()->scannerCode(QStringLiteral("6001234000011"));
    // The list shows no product at this point, so the code was looked up among all products and
    // not among those displayed.
    ASSERT_TRUE(e->etat()->panier().produitChoisi());
    EXPECT_EQ(e->etat()->panier().produitChoisi()->nom, QStringLiteral("Castel 65cl"));

    // "Annuler" changes nothing.
    d = ouvrirDialogue();
    ASSERT_TRUE(d);
    d->findChild<QPushButton*>(QStringLiteral("toutCocher"))->click();
    // Closes the dialog with result 0 instead of the save button, after ticking everything. The
    // pending work is then awaited, so that a write made by mistake would be seen in the count.
    d->fermer(0);
    tache::attendreFin();
    EXPECT_EQ(compter(QStringLiteral("tarifs"), QStringLiteral("disponible_jour = 1")), 0);
}

TEST_F(CaisseDb, GrilleTapeAppuiLongEtClicDroit) {
    configurerBoutique(QStringLiteral("images_produits_actives = 1"));
    creer({QStringLiteral("Castel 65cl"), 500, 60, 24, {}, false, {}, imageBouteille(Qt::darkGreen)});
    creer({QStringLiteral("Flag 33cl"), 400, 10, 6});
    VenteScreen* e = ouvrir();
    ASSERT_TRUE(e);
    // No preference is written in this test: with product images switched on, the screen opens in
    // grid mode by itself.
    ASSERT_TRUE(e->etat()->_donnees()._modeGrille);
    GrilleProduits* g = e->grille();
    ASSERT_TRUE(g->isVisible());
    EXPECT_LE(g->tailleTuile().width(), 160);
    // The centre of the first tile in viewport coordinates; the clicks are sent to the viewport,
    // which is what receives mouse events in an item view.
    const QPoint tuile = g->visualRect(g->model()->index(0, 0)).center();
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, tuile);
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, tuile);
    ASSERT_EQ(e->etat()->_panier()->taille(), 1);
    EXPECT_EQ(e->etat()->_panier()->ligne(0).quantite, Quantite::entiere(2));
    // A long press takes one out and adds nothing when the finger lifts.
    QTest::mousePress(g->viewport(), Qt::LeftButton, {}, tuile);
    ASSERT_TRUE(testsupport::attendre([&] { return e->etat()->_panier()->ligne(0).quantite == Quantite::entiere(1); }));
    QTest::mouseRelease(g->viewport(), Qt::LeftButton, {}, tuile);
    // Still 1 after the release: had the lift counted as a tap, it would be back to 2.
    EXPECT_EQ(e->etat()->_panier()->ligne(0).quantite, Quantite::entiere(1));
    // A right click takes one unit out too. It was the last one, so the line goes away instead of
    // staying at zero.
    QTest::mouseClick(g->viewport(), Qt::RightButton, {}, tuile);
    EXPECT_TRUE(e->etat()->_panier()->estVide());
    // The title bar's search field filters the grid and is the list's search too.
    e->champRechercheGrille()->setText(QStringLiteral("flag"));
    // The search ignores case: "flag" finds "Flag 33cl" and hides the other product.
    EXPECT_EQ(g->model()->rowCount(), 1);
    EXPECT_EQ(e->etat()->recherche(), QStringLiteral("flag"));
    EXPECT_EQ(e->champRecherche()->text(), QStringLiteral("flag"));
    // The action column and the side panel.
    EXPECT_TRUE(e->colonneActionsGrille()->isVisible());
    EXPECT_EQ(e->colonneActionsGrille()->width(), 165);
    EXPECT_EQ(e->panneauGrille()->forme(), EnteteVente::Forme::panneau);
}

// The post's own devices: the scale and the display on pseudo-terminals, read and written by the
// screen's real device layer.
class CaissePeripheriquesReels : public CaisseDb {
protected:
    void SetUp() override {
        CaisseDb::SetUp();
        if (IsSkipped()) return;
        ASSERT_TRUE(balance.valide() && afficheur.valide());
        // The resident road refuses pseudo-terminals; frames then go through the one-shot road.
        serie::remplacerFonctionsSerialport(nullptr);
        TicketPrinterConfig c;
        c.codebarreActif = true;
        // In direct mode a scan adds to the basket at once; the two scans of the sale below rely
        // on it.
        c.codebarreMode = QStringLiteral("direct");
        c.balanceActive = true;
        c.balancePort = balance.chemin();
        c.afficheurActif = true;
        c.afficheurPort = afficheur.chemin();
        // The configuration is given straight to the post's printer object and is not saved, so
        // the device ports come from this object.
        poste = std::make_unique<ImprimantePoste>(c);
        // The scale side sends a frame with 002.500kg, which the sale below expects to read as
        // "2,5". Both ends are set up before a test opens its screen, so the welcome frame is
        // recorded too.
        testserie::balanceEmettrice(balance, "ST,GS,+002.500kg\r\n");
        testserie::enregistreur(afficheur);
    }
    void TearDown() override {
        CaisseDb::TearDown();
        // The display ports are closed through a static call, as they are shared beyond one
        // screen; left open, they would still refer to this test's pseudo-terminal.
        PeripheriquesPoste::fermerPortsAfficheur();
        // nullopt removes the replacement, whereas the nullptr given in SetUp() is itself one.
        // Without this line, later tests in the same process would keep it.
        serie::remplacerFonctionsSerialport(std::nullopt);
    }
    // The display lines received so far (each frame clears the display first).
    QStringList lignesAfficheur() const {
        QStringList r;
        // Splits at the form feed that clears the display; the empty piece before the first one is
        // skipped. simplified() folds the padding, so the two display lines read as one text such
        // as "Cave Akwaba BIENVENUE". The last entry may be a frame still arriving, which is why
        // tests wait for a text.
        for (const QByteArray& t : afficheur.recu().split('\x0c'))
            if (!t.isEmpty()) r << QString::fromLatin1(t).simplified();
        return r;
    }
    testserie::PseudoTerminal balance, afficheur;
    // The post's printer, whose settings name the scale's and the display's ports.
    std::unique_ptr<ImprimantePoste> poste;
};

TEST_F(CaissePeripheriquesReels, BalanceALaDemandeEtTramesDUneVente) {
    preferences::ecrire(QStringLiteral("vente_mode_grille"), false);
    configurerBoutique(QStringLiteral("nom = 'Cave Akwaba'"));
    creer({QStringLiteral("Castel 65cl"), 500, 60, 24, QStringLiteral("6001234000011")});
    creer({QStringLiteral("Viande braisée"), 4000, 20, 0, {}, true, QStringLiteral("00123")});
    // The fixture's own device layer is dropped and the screen is built by hand, because it needs
    // a PeripheriquesPoste working on the two pseudo-terminals.
    periph.reset();
    fenetre = std::make_unique<QWidget>();
    fenetre->resize(1280, 800);
    auto* v = new QVBoxLayout(fenetre.get());
    v->setContentsMargins(0, 0, 0, 0);
    ecran = new VenteScreen(&db(), &session, std::make_shared<PeripheriquesPoste>(*poste), Horloge::systeme(),
                            fenetre.get());
    v->addWidget(ecran);
    fenetre->show();
    // Products and settings load in the background; the post's settings and the product list used
    // below are only there once a load has ended.
    ASSERT_TRUE(testsupport::attendre([this] { return ecran->etat()->chargementsTermines() > 0; }, 20000));
    VenteEtat& s = *ecran->etat();
    // The post's settings reach the till: the barcode field is there.
    EXPECT_TRUE(s._donnees()._codeBarreActif);
    ASSERT_TRUE(
        testsupport::attendre([&] { return lignesAfficheur().contains(QStringLiteral("Cave Akwaba BIENVENUE")); }));

    // Scanned twice: one line of two.
    for (int i = 0; i < 2; ++i) {
        // The focus is set again for each scan, and Return ends the code as a scanner does. The
        // second scan types into the same field, so the first code must have been cleared from it.
        ecran->champCodeBarre()->setFocus();
        QTest::keyClicks(ecran->champCodeBarre(), QStringLiteral("6001234000011"));
        QTest::keyClick(ecran->champCodeBarre(), Qt::Key_Return);
    }
    ASSERT_EQ(s._panier()->taille(), 1);
    EXPECT_EQ(s._panier()->ligne(0).quantite, Quantite::entiere(2));

    // The scale is read when the cashier asks, into the quantity field, then into a line.
    s.choisirProduit(s._donnees()._produits.at(1));
    ASSERT_TRUE(ecran->boutonPeser()->isVisible());
    ecran->boutonPeser()->click();
    // The reading comes back through the serial port in the background, so the quantity field is
    // awaited. The weight is written with a decimal comma and without trailing zeros.
    ASSERT_TRUE(testsupport::attendre([&] { return ecran->champQuantite()->text() == QStringLiteral("2,5"); }, 8000));
    ecran->boutonAjouter()->click();
    ASSERT_EQ(s._panier()->taille(), 2);
    EXPECT_EQ(s._panier()->ligne(1).quantite, Quantite::depuisDouble(2.5));
    // 2 x 500 for the scanned bottles plus 2.5 x 4000 for the meat gives 1000 + 10000 = 11000.
    EXPECT_EQ(s._panier()->total(), Montant::unites(11000));
    // last() can be called here because the welcome frame has already been received, so the list
    // is not empty.
    ASSERT_TRUE(testsupport::attendre([&] { return lignesAfficheur().last().startsWith(QStringLiteral("Viande")); }));
    EXPECT_TRUE(lignesAfficheur().last().endsWith(QStringLiteral("TOTAL 11 000 F")))
        << lignesAfficheur().last().toStdString();

    // Cashed with exact money: the display thanks the client, the sale is in the database.
    s._paiement().definir(SaisiePaiement::Champ::recu, QStringLiteral("11000"));
    s._paiement().definir(SaisiePaiement::Champ::especes, QStringLiteral("11000"));
    bool fini = false;
    // The sale is recorded in the background; the second callback marks its end, and the database
    // is read only after that.
    s.encaisser([] {}, [&fini] { fini = true; });
    ASSERT_TRUE(testsupport::attendre([&] { return fini; }, 10000));
    EXPECT_GE(compter(QStringLiteral("folios")), 1);
    EXPECT_GE(compter(QStringLiteral("folio_lignes")), 2);
    ASSERT_TRUE(testsupport::attendre(
        [&] { return lignesAfficheur().contains(QStringLiteral("** MERCI ** Bonne journee !")); }));
    // Frames came in the order of the sale: welcome, lines, thanks.
    const QStringList l = lignesAfficheur();
    // The recorder keeps everything since the start, so the first entry must still be the welcome,
    // with at least one line frame and the thanks after it.
    EXPECT_EQ(l.first(), QStringLiteral("Cave Akwaba BIENVENUE"));
    EXPECT_GE(l.size(), 3);
}

}  // namespace
}  // namespace venteecran
