// The stock verification and inventory screens as a manager uses them, through the main page's
// router, against the real server: a day's verification entered and saved, the hand-over with two
// passwords, the history; an inventory created, counted on its entry sheet, closed and exported.
// Every step is captured in both themes.

#include "catalogue_stock.h"
#include "core/utils/horloge.h"
#include "core/widgets/barre_message.h"
#include "core/widgets/dialogue_superpose.h"
#include "core/widgets/feuille_bas.h"
#include "core/widgets/tache.h"
#include "pdf/outils/lecture_pdf.h"
#include "platform/bcrypt.h"
#include "screens/caisse/correction_stock_screen.h"
#include "screens/caisse/dialog_correction_stock.h"
#include "screens/caisse/historique_corrections_stock_screen.h"
#include "screens/dashboard/dashboard_screen.h"
#include "screens/stock/inventaire_screen.h"
#include "screens/stock/saisie_inventaire.h"
#include "services/auth/auth_service.h"
#include "services/caisse/correction_stock_service.h"
#include "services/commun/database_service.h"
#include "support/attente.h"
#include "support/attente_ecrans.h"
#include "support/rendu.h"
#include "tolvane/pdf_printing.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include <gtest/gtest.h>

namespace stockecrantest {
namespace {

// Drives the verification and inventory screens by clicks and direct calls, then compares what
// they display with the rows written to the database. The fixture prepares two tills, three
// products with known stocks and prices, a manager's session and a dashboard; each test then
// follows one workflow whose steps build on the state left by the previous ones. Loading and
// saving are asynchronous, so an action is followed by a wait on a visible result before anything
// is read. Formatted amounts and PDF text contain no-break spaces (U+202F and U+00A0), which this
// helper turns into plain ones for comparison with literals.
QString sansEspacesFines(QString t) {
    t.replace(QChar(0x202F), QLatin1Char(' '));
    t.replace(QChar(0x00A0), QLatin1Char(' '));
    return t;
}

// What the user receives from the share operation: the bytes and the name proposed.
class PartageCapture final : public tolvane::PdfPrintingPlugin {
public:
    QList<tolvane::PrinterInfo> printers(QString*) override { return {}; }
    QString defaultPrinter() override { return {}; }
    // The printing calls all report failure and keep nothing, so bytes found in octets can only
    // have come through savePdf.
    bool printPdf(const QString&, const QByteArray&, const QString&, QString*) override { return false; }
    bool printRaw(const QString&, const QByteArray&, const QString&, QString*) override { return false; }
    bool printWithDialog(QWidget*, const QByteArray&, const QString&, QString*) override { return false; }
    // Reports success without opening a window. octets stays empty until this call, which is what
    // lets the export test wait on it; a second call would overwrite the first.
    bool savePdf(QWidget*, const QByteArray& pdf, const QString& nom, QString*) override {
        octets = pdf;
        nomPropose = nom;
        return true;
    }
    QByteArray octets;
    QString nomPropose;
};

// Gives each test its own dashboard on fresh data. The product ids are kept in members because the
// tests address dialog fields and database rows by them.
class EcransVerification : public testsupport::RenduDe<CatalogueStock> {
protected:
    void SetUp() override {
        RenduDe::SetUp();
        // A skip raised in the base SetUp ends that function, not this one; without this return
        // the inserts would run on a fixture that is not ready.
        if (IsSkipped()) return;
        // The ids are fixed because the tests name till 1, Bar, directly.
        sql("INSERT INTO caisses (id, nom) VALUES (1, 'Bar'), (2, 'Terrasse')");
        // These stocks and prices are the source of the gaps and totals expected below; changing
        // one means working those out again.
        flag = creer({.nom = QStringLiteral("Flag 65cl"), .stock = 24, .pa = 450, .pv = 600});
        coca = creer({.nom = QStringLiteral("Coca-Cola 33cl"),
                      .categorie = QStringLiteral("Sodas"),
                      .stock = 12,
                      .pa = 300,
                      .pv = 500,
                      .reserve = 2});
        beaufort = creer({.nom = QStringLiteral("Beaufort 65cl"), .stock = 30, .magasin = 48, .pa = 420, .pv = 550});
        session.connecterComme(QStringLiteral("gerant"));
        // This name comes back as the author's label in the correction history.
        session.prenom = QStringLiteral("Ali");
        session.nom = QStringLiteral("Koné");
        fenetre.resize(cas().taille);
        tableau = std::make_unique<DashboardScreen>(
            sv, cas().sombre, [] {}, &fenetre);
        tableau->resize(fenetre.size());
        fenetre.show();
    }
    void TearDown() override {
        // The dashboard uses the fixture's services and window, so it goes before the base class
        // takes them down. After a skipped SetUp the pointer is null and the reset does nothing.
        tableau.reset();
        RenduDe::TearDown();
    }
    // Hides the base version and calls it with the shared window, after letting the interface
    // settle so that no half-finished state is captured.
    void capturer(const QString& nom) {
        testsupport::attendreRepos();
        RenduDe::capturer(fenetre, nom);
    }
    // Returns null when the router lands on a page of another type, so callers assert the result
    // before using it. The page still belongs to the dashboard.
    template <class T>
    T* ouvrir(int module, int tab) {
        tableau->naviguerVers(module, tab);
        return qobject_cast<T*>(tableau->pageCourante());
    }
    // Null when no dialog is open or when it holds another form, which makes it usable as a
    // polling condition.
    DialogCorrectionStock* dialogCorrection() {
        DialogueSuperpose* d = dialogue();
        return d ? d->findChild<DialogCorrectionStock*>() : nullptr;
    }

    std::unique_ptr<DashboardScreen> tableau;
    qint64 flag = 0, coca = 0, beaufort = 0;
};

TEST_P(EcransVerification, UnGerantVerifieLeStockDUneJournee) {
    auto* ecran = ouvrir<CorrectionStockScreen>(11, 4);
    ASSERT_TRUE(ecran);
    // Not loading is also true of a screen that has not started; the refresh counter proves that a
    // load really took place.
    ASSERT_TRUE(testsupport::attendre([&] { return !ecran->chargement() && ecran->rafraichissements() > 0; }, 20000));
    EXPECT_EQ(ecran->caseSeul(), nullptr);  // a manager verifies alone
    EXPECT_TRUE(ecran->listeCaisses()->isVisibleTo(ecran));
    EXPECT_EQ(ecran->listeCaisses()->currentText(), QStringLiteral("Bar"));
    EXPECT_EQ(ecran->texteEnAttente()->text(), QStringLiteral("Aucun écart en attente"));
    capturer(QStringLiteral("verification_vide"));

    ecran->boutonNouvelle()->click();
    ASSERT_TRUE(testsupport::attendre([&] { return dialogCorrection() != nullptr; }, 10000));
    DialogCorrectionStock* dlg = dialogCorrection();
    EXPECT_EQ(dlg->titre(), QStringLiteral("Nouvelle correction du stock"));
    EXPECT_TRUE(dlg->champInitial(flag));  // the very first verification asks the initial stocks
    // A manager verifying alone hands over to nobody, so the list of incoming cashiers is not
    // built at all.
    EXPECT_EQ(dlg->listeEntrants(), nullptr);
    // Flag goes from 24 to 22, a gap of -2; Coca from 12 to 12,5, a gap of +0,5, typed with a
    // decimal comma.
    dlg->champCompte(flag)->setText(QStringLiteral("22"));
    dlg->champCompte(coca)->setText(QStringLiteral("12,5"));
    // Beaufort receives an initial stock but no count, so it has no gap to show and adds nothing
    // to the total.
    dlg->champInitial(beaufort)->setText(QStringLiteral("28"));
    EXPECT_EQ(dlg->texteEcart(flag), QStringLiteral("-2"));
    EXPECT_EQ(dlg->texteEcart(coca), QStringLiteral("+0,5"));
    EXPECT_EQ(dlg->texteEcart(beaufort), QStringLiteral("—"));
    // Gaps are valued at the selling price: -2 x 600 + 0,5 x 500 = -1200 + 250 = -950. Purchase
    // prices would give -750.
    EXPECT_EQ(sansEspacesFines(dlg->texteTotal()), QStringLiteral("Manque : -950 FCFA"));
    dlg->definirRecherche(QStringLiteral("coca"));
    EXPECT_FALSE(dlg->rangeeVisible(flag));
    EXPECT_EQ(dlg->_lignes().size(), 2);  // a hidden count still counts
    dlg->definirRecherche(QString());
    capturer(QStringLiteral("verification_dialogue"));

    // One hour ahead must be refused with the dialog left open; the same counts are then sent
    // again with a valid date.
    dlg->definirDateArret(QDateTime::currentDateTime().addSecs(3600));
    dlg->_valider();
    EXPECT_EQ(dlg->erreur(), QStringLiteral("La date d'arrêt ne peut pas être dans le futur"));
    dlg->definirDateArret(QDateTime::currentDateTime().addSecs(-60));
    dlg->_valider();
    // The streamed message is evaluated on failure alone, when the dialog is still open, so dlg is
    // not read after a successful close.
    ASSERT_TRUE(testsupport::attendre([&] { return dialogue() == nullptr; }, 10000)) << dlg->erreur().toStdString();
    // The dialog closing and the list reloading are separate events, hence a second wait.
    ASSERT_TRUE(testsupport::attendre([&] { return ecran->corrections().size() == 1; }, 10000));
    EXPECT_EQ(ecran->ecartEnAttente(), Montant::unites(-950));
    EXPECT_EQ(sansEspacesFines(ecran->montantEnAttente()->text()), QStringLiteral("-950 FCFA"));
    EXPECT_EQ(ecran->texteEnAttente()->text(),
              QStringLiteral("Manque — sera déduit au prochain arrêt de cette caisse"));
    // The count replaces the stock. Quantities come back as text with three decimals, so the
    // literals must carry them too.
    EXPECT_EQ(valeur("SELECT stock_actuel FROM tarifs WHERE id = :id", {{"id", flag}}), QStringLiteral("22.000"));
    // The initial stock is stored even for a product that was not counted.
    EXPECT_EQ(valeur("SELECT stock_initial FROM bilan_produits_correction WHERE boisson_id = :id", {{"id", beaufort}}),
              QStringLiteral("28.000"));
    // The hand-over test expects the other value, double_caissier.
    EXPECT_EQ(valeur("SELECT type_lancement FROM corrections_stock"), QStringLiteral("admin_seul"));
    EXPECT_TRUE(ecran->findChild<QToolButton*>(QStringLiteral("annulerCorrection")));
    capturer(QStringLiteral("verification_en_attente"));

    // The detail of its lines.
    ecran->findChild<QToolButton*>(QStringLiteral("detailCorrection"))->click();
    ASSERT_TRUE(
        testsupport::attendre([&] { return dialogue() && dialogue()->objectName() == u"detailCorrection"; }, 10000));
    QStringList ecarts;
    for (QLabel* l : dialogue()->findChildren<QLabel*>(QStringLiteral("ecart"))) ecarts << l->text();
    // Coca comes before Flag although Flag was filled in first: the lines follow the product
    // names, not the order of entry.
    EXPECT_EQ(ecarts, (QStringList{QStringLiteral("+0,5"), QStringLiteral("-2")}));
    capturer(QStringLiteral("verification_detail"));
    dialogue()->fermer(0);

    auto* historique = ouvrir<HistoriqueCorrectionsStockScreen>(11, 5);
    ASSERT_TRUE(historique);
    // The finished-load counter is used instead of the list, since an empty list could mean either
    // no result yet or no correction.
    ASSERT_TRUE(testsupport::attendre([&] { return historique->chargementsTermines() > 0; }, 10000));
    ASSERT_EQ(historique->corrections().size(), 1);
    EXPECT_EQ(historique->statut()->text(), QStringLiteral("1 correction(s)"));
    EXPECT_EQ(HistoriqueCorrectionsStockScreen::badge(historique->corrections().first()), QStringLiteral("En attente"));
    EXPECT_EQ(historique->corrections().first().libelle(), QStringLiteral("Ali Koné"));
    capturer(QStringLiteral("verification_historique"));

    // Consumed by a closing of its till, it reads as such.
    db().transaction([&](SqlExecuteur& c) { CorrectionStockService::consommerPourArret(c, 1, 17); });
    // The correction was consumed behind the screen's back, so it must reload. Waiting for a count
    // above 1 keeps the first load's result from being taken for the new one.
    historique->_charger();
    ASSERT_TRUE(testsupport::attendre([&] { return historique->chargementsTermines() > 1; }, 10000));
    ASSERT_EQ(historique->corrections().size(), 1);
    EXPECT_EQ(HistoriqueCorrectionsStockScreen::badge(historique->corrections().first()),
              QStringLiteral("Consommée · Arrêt N°17"));
}

// Opens the dialog directly with hand-made entries instead of going through the screen, which lets
// the test choose exactly which cashiers are on offer.
TEST_P(EcransVerification, LaPassationDemandeLesDeuxMotsDePasse) {
    // Creates an active cashier with no failed attempts and returns its id. The password is stored
    // as a bcrypt hash; cost 4, the lowest bcrypt accepts, keeps the test quick.
    auto compte = [&](const char* prenom, const char* login, const char* mdp) {
        return qint64(
            sql("INSERT INTO utilisateurs (nom, prenom, login, mot_de_passe, role, actif, tentatives_echouees) "
                "VALUES ('Mensah', :p, :l, :m, 'caissier', 1, 0)",
                {{"p", prenom}, {"l", login}, {"m", bcrypt::hacher(QString::fromLatin1(mdp), 4).value_or(QString())}})
                .dernierId);
    };
    const qint64 sortant = compte("Ama", "ama", "sortie-1");
    const qint64 entrant = compte("Kofi", "kofi", "entree-2");
    Utilisateur u1, u2;
    u1.id = sortant;
    u1.prenom = QStringLiteral("Ama");
    u1.nom = QStringLiteral("Mensah");
    u2.id = entrant;
    u2.prenom = QStringLiteral("Kofi");
    u2.nom = QStringLiteral("Mensah");
    session.connecterComme(QStringLiteral("gerant"));
    // Set after connecterComme so that the session carries the outgoing cashier's id.
    session.id = sortant;
    // The password callbacks below capture auth by reference, so it has to stay alive as long as a
    // dialog may call them.
    AuthService auth(db());
    CorrectionStockService service(db(), session);
    EntreesCorrection e{.horloge = Horloge::systeme()};
    e.produits = service.getProduits();
    e.caisseId = 1;
    e.caisseTexte = QStringLiteral("Bar");
    // This selects the hand-over between two cashiers instead of the manager's path.
    e.adminSeul = false;
    // With the outgoing cashier as the sole entry, nobody is left to take over, and validation
    // must stop before any password is asked.
    e.caissiers = {u1};
    e.sortantId = sortant;
    e.sortantTexte = QStringLiteral("Ama Mensah");
    DialogCorrectionStock::ouvrir(&fenetre, e, service,
                                  [&auth](qint64 id, const QString& m) { return auth.verifierMotDePasseCompte(id, m); },
                                  {});
    DialogCorrectionStock* dlg = dialogCorrection();
    ASSERT_TRUE(dlg);
    dlg->champCompte(flag)->setText(QStringLiteral("23"));
    dlg->definirDateArret(QDateTime::currentDateTime().addSecs(-30));
    dlg->_valider();
    EXPECT_EQ(dlg->erreur(), QStringLiteral("Aucun autre caissier disponible pour l'entrant"));
    dialogue()->fermer(0);
    // The first dialog has to be gone before the next opens, or dialogCorrection() could return
    // the old one.
    testsupport::attendre([&] { return dialogue() == nullptr; }, 2000);

    e.caissiers = {u1, u2};
    // Becomes true through the completion callback, so it tells a saved correction from a dialog
    // that merely closed.
    bool enregistre = false;
    DialogCorrectionStock::ouvrir(
        &fenetre, e, service, [&auth](qint64 id, const QString& m) { return auth.verifierMotDePasseCompte(id, m); },
        [&](bool ok) { enregistre = ok; });
    dlg = dialogCorrection();
    ASSERT_TRUE(dlg);
    EXPECT_EQ(dlg->listeEntrants()->count(), 2);  // nobody, and the other cashier only
    dlg->champCompte(flag)->setText(QStringLiteral("23"));
    dlg->definirDateArret(QDateTime::currentDateTime().addSecs(-30));
    // The list still stands on its "nobody" entry, which gives a different message from the case
    // where no other cashier exists.
    dlg->_valider();
    EXPECT_EQ(dlg->erreur(), QStringLiteral("Sélectionnez le caissier entrant"));
    dlg->choisirEntrant(entrant);
    dlg->_valider();
    ASSERT_TRUE(
        testsupport::attendre([&] { return dialogue() && dialogue()->objectName() == u"doubleMotDePasse"; }, 5000));
    // The dialog may be destroyed once the passwords are accepted; a QPointer then turns null
    // where a raw pointer would dangle.
    QPointer<DialogueSuperpose> mdp = dialogue();
    // Plays one attempt and returns the error displayed, or an empty string once the dialog has
    // closed, which means both passwords were accepted.
    auto essayer = [&](const char* s, const char* en) {
        mdp->findChild<QLineEdit*>(QStringLiteral("mdpSortant"))->setText(QString::fromLatin1(s));
        mdp->findChild<QLineEdit*>(QStringLiteral("mdpEntrant"))->setText(QString::fromLatin1(en));
        QPointer<QLabel> erreur = mdp->findChild<QLabel*>(QStringLiteral("erreurMdp"));
        // Hidden beforehand, so that the message of the previous attempt cannot end the wait too
        // early.
        erreur->hide();
        mdp->findChild<QPushButton*>(QStringLiteral("confirmerMdp"))->click();
        // The wait ends on success (dialog closed or destroyed) or on refusal (message shown
        // again). The pointers are tested first because either may vanish while events are
        // processed.
        testsupport::attendre([&] { return !mdp || mdp->estFerme() || !erreur || !erreur->isHidden(); }, 10000);
        return (!mdp || mdp->estFerme() || !erreur) ? QString() : erreur->text();
    };
    // Both passwords are wrong here, and the outgoing cashier's error is the one reported.
    EXPECT_EQ(essayer("faux", "faux"), QStringLiteral("Mot de passe du caissier sortant incorrect"));
    capturer(QStringLiteral("verification_mots_de_passe"));
    EXPECT_EQ(essayer("sortie-1", "faux"), QStringLiteral("Mot de passe du caissier entrant incorrect"));
    // Two attempts, two failures: the incoming password was also checked on the first try,
    // although the message then spoke of the outgoing cashier alone.
    EXPECT_EQ(valeur("SELECT tentatives_echouees FROM utilisateurs WHERE id = :id", {{"id", entrant}}),
              QStringLiteral("2"));
    // A locked account says so, from the answer's flag: typing again would not help.
    sql("UPDATE utilisateurs SET verrouille_jusqu_a = NOW(6) + INTERVAL 600 SECOND WHERE id = :id", {{"id", entrant}});
    // The right password is refused while the lock lasts. 600 seconds read as 10 minutes, and the
    // moment already elapsed does not bring the figure down to 9.
    EXPECT_EQ(essayer("sortie-1", "entree-2"),
              QStringLiteral("Mot de passe du caissier entrant incorrect — Compte temporairement verrouillé après "
                             "plusieurs échecs — réessayez dans 10 min."));
    // The lock alone is lifted; the failure counter is left as it is, so the zero read at the end
    // comes from the successful check.
    sql("UPDATE utilisateurs SET verrouille_jusqu_a = NULL WHERE id = :id", {{"id", entrant}});
    EXPECT_TRUE(essayer("sortie-1", "entree-2").isEmpty());
    ASSERT_TRUE(testsupport::attendre([&] { return enregistre; }, 10000));
    const DbResultat r = sql("SELECT type_lancement, entrant_id, entrant_texte, sortant_texte FROM corrections_stock");
    // A single row: none of the refused attempts recorded a correction.
    ASSERT_EQ(r.lignes.size(), 1);
    EXPECT_EQ(r.lignes[0].texte("type_lancement"), QStringLiteral("double_caissier"));
    EXPECT_EQ(r.lignes[0].entier("entrant_id"), entrant);
    EXPECT_EQ(r.lignes[0].texte("entrant_texte"), QStringLiteral("Kofi Mensah"));
    EXPECT_EQ(valeur("SELECT tentatives_echouees FROM utilisateurs WHERE id = :id", {{"id", entrant}}),
              QStringLiteral("0"));
}

TEST_P(EcransVerification, UnInventaireCombineSeCompteSeClotureEtSExporte) {
    configurerBoutique(QStringLiteral("Cave du Plateau"), true);
    auto* ecran = ouvrir<InventaireScreen>(10, 2);
    ASSERT_TRUE(ecran);
    PartageCapture partage;
    // Installed before the export so that the PDF lands in partage instead of a save window.
    ecran->definirImpression(&partage);
    ASSERT_TRUE(testsupport::attendre([&] { return !ecran->chargement() && ecran->tab(); }, 20000));
    EXPECT_TRUE(ecran->magasinActif());
    EXPECT_EQ(ecran->tab()->findChild<QLabel*>(QStringLiteral("texteVide"))->text(),
              QStringLiteral("Aucun inventaire"));
    capturer(QStringLiteral("inventaire_vide"));

    ecran->_creerInventaire();
    ASSERT_TRUE(dialogue());
    auto* combine = dialogue()->findChild<QRadioButton*>(QStringLiteral("origine_combine"));
    ASSERT_TRUE(combine);
    // The shop alone is the default origin, so the combined inventory has to be chosen explicitly.
    EXPECT_TRUE(dialogue()->findChild<QRadioButton*>(QStringLiteral("origine_boutique"))->isChecked());
    combine->setChecked(true);
    capturer(QStringLiteral("inventaire_nouveau"));
    dialogue()->findChild<QPushButton*>(QStringLiteral("creerInventaire"))->click();
    // A combined inventory is stored as two, one per origin, while the tab groups them into a
    // single entry: 2 inventories here, 1 entry below. The tab is fetched again from the screen at
    // each use and tested for null while waiting.
    ASSERT_TRUE(testsupport::attendre([&] { return ecran->inventaires().size() == 2 && ecran->tab(); }, 10000));
    EXPECT_EQ(barre(), QStringLiteral("Inventaire créé — saisissez les quantités comptées"));
    ASSERT_EQ(ecran->tab()->entrees().size(), 1);
    EXPECT_TRUE(ecran->tab()->entrees().first().combine());
    EXPECT_TRUE(ecran->tab()->badgeEnCours());  // both origins are busy now
    capturer(QStringLiteral("inventaire_en_cours"));

    // A copy, since the list reloads several times before this id is needed again for the PDF's
    // name and title.
    const StockInventaire boutique = ecran->tab()->entrees().first().b;
    ecran->_showSaisieInventaire(boutique);
    ASSERT_TRUE(dialogue());
    auto* feuille = dialogue()->findChild<SaisieInventaire*>();
    ASSERT_TRUE(feuille);
    EXPECT_TRUE(feuille->combine());
    EXPECT_EQ(feuille->titre(), QStringLiteral("Saisie inventaire — Boutique + Magasin"));
    // One pair per product, each holding a shop line (b) and a store line (m) with ids of their
    // own.
    ASSERT_EQ(feuille->_pairesAffichees().size(), 3);
    const inventaires::Paire beaufortPaire = feuille->_pairesAffichees().first();  // by name
    EXPECT_EQ(beaufortPaire.b.produitNom, QStringLiteral("Beaufort 65cl"));
    // The shop expects 30, so 29,5 leaves -0.5. The store is counted at exactly 48: no gap, yet
    // the line still counts as entered.
    feuille->saisir(beaufortPaire.b.id, QStringLiteral("29,5"));
    feuille->saisir(beaufortPaire.m.id, QStringLiteral("48"));
    // The preview is worked out from the typed text, before anything is saved, and shows a point
    // where a comma was typed.
    EXPECT_EQ(feuille->apercu(beaufortPaire.b.id), QStringLiteral("-0.5"));
    feuille->_saveLigne(beaufortPaire.b.id);
    feuille->_saveLigne(beaufortPaire.m.id);
    // The two halves are saved separately, so the footer must show both counts before the test
    // goes on.
    ASSERT_TRUE(testsupport::attendre(
        [&] {
            return feuille->pied().contains(QStringLiteral("Boutique : 1/3")) &&
                   feuille->pied().contains(QStringLiteral("Magasin : 1/3"));
        },
        10000));
    feuille->saisir(beaufortPaire.b.id, QString());
    feuille->_saveLigne(beaufortPaire.b.id);  // an empty field keeps the count
    // No save is started for a cleared field. The gap read from the database below is still
    // -0.500, which confirms that the earlier count was kept.
    EXPECT_FALSE(feuille->enregistrementEnCours(beaufortPaire.b.id));
    feuille->definirRecherche(QStringLiteral("zz"), QString());
    EXPECT_TRUE(feuille->_pairesAffichees().isEmpty());
    feuille->definirRecherche(QString(), QString());
    capturer(QStringLiteral("inventaire_saisie"));
    EXPECT_EQ(valeur("SELECT ecart FROM lignes_inventaire WHERE id = :id", {{"id", beaufortPaire.b.id}}),
              QStringLiteral("-0.500"));
    feuille->findChild<QPushButton*>(QStringLiteral("fermerSaisieBouton"))->click();
    // Waits for the sheet to close and for the list behind it to show both entered lines, one per
    // origin.
    ASSERT_TRUE(testsupport::attendre(
        [&] {
            return dialogue() == nullptr && ecran->tab() &&
                   inventaires::lignesSaisies(ecran->tab()->entrees().first()) == 2;
        },
        10000));

    ecran->_cloturerInventaire(ecran->tab()->entrees().first().b);
    ASSERT_TRUE(dialogue());
    // Two lines were entered but they concern the same product, hence one article.
    EXPECT_EQ(dialogue()->findChild<QLabel*>(QStringLiteral("texteCloture"))->text(),
              QStringLiteral("1 article saisi.\nLes écarts seront appliqués au stock."));
    dialogue()->findChild<QPushButton*>(QStringLiteral("confirmerCloture"))->click();
    ASSERT_TRUE(testsupport::attendre(
        [&] { return barre() == QStringLiteral("Inventaire clôturé — stock mis à jour"); }, 10000));
    // The shop's gap is applied on closing: 30 - 0.5 = 29.5.
    EXPECT_EQ(valeur("SELECT stock_actuel FROM tarifs WHERE id = :id", {{"id", beaufort}}), QStringLiteral("29.500"));
    // Closing the shop half closed the store half with it.
    EXPECT_EQ(compter("inventaires", "statut = 'cloture'"), 2);
    ASSERT_TRUE(testsupport::attendre([&] { return ecran->tab() && ecran->tab()->boutonHistorique(); }, 10000));
    EXPECT_EQ(ecran->tab()->compteur()->text(), QStringLiteral("0 en cours"));
    capturer(QStringLiteral("inventaire_cloture"));

    ecran->tab()->_voirHistorique();
    capturer(QStringLiteral("inventaire_historique"));
    // History and detail open as bottom sheets, which have their own list of open ones. Each is
    // closed so that it does not show in the next picture.
    for (FeuilleBas* f : FeuilleBas::ouvertes(&fenetre)) f->fermer(0);
    ecran->tab()->_voirDetail(ecran->tab()->entrees().first());
    capturer(QStringLiteral("inventaire_detail"));
    for (FeuilleBas* f : FeuilleBas::ouvertes(&fenetre)) f->fermer(0);

    ecran->_exporterPdf(ecran->tab()->entrees().first());
    ASSERT_TRUE(testsupport::attendre([&] { return !partage.octets.isEmpty(); }, 10000));
    // The file is named after the shop half's id and today's date, for example
    // inventaire_12_2024-03-05.pdf for id 12.
    EXPECT_EQ(partage.nomPropose,
              QStringLiteral("inventaire_%1_%2.pdf").arg(boutique.id).arg(QDate::currentDate().toString(Qt::ISODate)));
    testpdf::LecturePdf lu(partage.octets);
    // Page sizes are in points: 297 mm / 25.4 x 72 = 841.89. Getting this as the width is what
    // proves the landscape layout.
    EXPECT_NEAR(lu.taillePage().width(), 841.89, 1);  // the combined report: A4 landscape
    const QString texte = sansEspacesFines(lu.texte(false));
    EXPECT_TRUE(texte.contains(QStringLiteral("Rapport d'inventaire #%1 — Boutique + Magasin").arg(boutique.id)));
    // The report prints two decimals, against three in the database and one in the entry sheet's
    // preview.
    EXPECT_TRUE(texte.contains(QStringLiteral("29.50")));
    EXPECT_TRUE(texte.contains(QStringLiteral("-0.50")));
    EXPECT_TRUE(texte.contains(QStringLiteral("Saisis Boutique : 1")));
    EXPECT_TRUE(
        testsupport::garderDocument(QStringLiteral("inventaire_rapport_%1.pdf").arg(cas().suffixe()), partage.octets));
}

// casRendu is limited to kPoste here, whereas the stock list's rendering test takes its default
// cases.
INSTANTIATE_TEST_SUITE_P(Themes, EcransVerification, ::testing::ValuesIn(testsupport::casRendu({testsupport::kPoste})),
                         testsupport::nomCasRendu);

}  // namespace
}  // namespace stockecrantest
