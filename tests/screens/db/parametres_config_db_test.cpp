// The pages that edit the shop record against the real server: stock and sale settings, the shop
// page with its logo, the registers page, and a configuration that could not be read.

#include "core/widgets/dialogue_superpose.h"
#include "core/widgets/interrupteur.h"
#include "parametres_fixture.h"
#include "screens/parametres/boutique_screen.h"
#include "screens/parametres/caisse_vente_screen.h"
#include "screens/parametres/editeur_banques.h"
#include "screens/parametres/parametres_stock_screen.h"
#include "screens/parametres/parametres_vente_screen.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QValidator>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using ConfigDb = PagesParametresDb;

// Clicks the confirm button of the dialog open over the window.
void confirmerDialogue(QWidget* fenetre) {
    const auto d = DialogueSuperpose::ouverts(fenetre);
    // Checked before first(), which must not be called on an empty list. An ASSERT that fails here
    // ends this helper and not the calling test.
    ASSERT_FALSE(d.isEmpty());
    // The dialogs do not share one name for this button, so three are tried in turn; the first one
    // found is clicked.
    auto* b = d.first()->findChild<QPushButton*>(QStringLiteral("actionConfirmer"));
    if (!b) b = d.first()->findChild<QPushButton*>(QStringLiteral("valider"));
    if (!b) b = d.first()->findChild<QPushButton*>(QStringLiteral("enregistrer"));
    ASSERT_TRUE(b);
    b->click();
}

TEST_F(ConfigDb, StockSeuilAVirguleEnregistrePuisRelu) {
    auto* e = ouvrir<ParametresStockScreen>(3);
    ASSERT_TRUE(e);
    ParametresStockTab* t = e->onglet();
    // The default threshold is shown as a bare '5', while a value read from the row gets two
    // decimals, as the end of this test shows.
    EXPECT_EQ(t->seuil()->text(), QStringLiteral("5"));
    EXPECT_FALSE(t->boutonSave()->isEnabled());
    // A comma is accepted as the decimal mark: '7,5' is stored as 7.500, the column having three
    // decimals, and comes back as '7.50'.
    t->seuil()->setText(QStringLiteral("7,5"));
    // The button's text follows the state of the form: changes to save, saving, then nothing to
    // save.
    EXPECT_EQ(t->boutonSave()->text(), QStringLiteral("Enregistrer les modifications"));
    t->boutonSave()->click();
    // Read straight after the click, before the test waits for the tasks, while the save is still
    // shown as running.
    EXPECT_EQ(t->boutonSave()->text(), QStringLiteral("Enregistrement…"));
    ASSERT_TRUE(attendreTaches());
    EXPECT_EQ(valeur(QStringLiteral("SELECT seuil_stock_minimum_defaut FROM boutiques WHERE id = 1")),
              QStringLiteral("7.500"));
    EXPECT_EQ(messageBarre(), QStringLiteral("Paramètres enregistrés"));
    EXPECT_EQ(t->boutonSave()->text(), QStringLiteral("Aucune modification"));
    EXPECT_EQ(ouvrir<ParametresStockScreen>(3)->onglet()->seuil()->text(), QStringLiteral("7.50"));
}

TEST_F(ConfigDb, StockSeuilIlliableGardeLaValeurChargee) {
    // taux_tva and signataire are not on this page. They are filled in to prove that saving the
    // stock settings does not wipe the rest of the shop record.
    sql(QStringLiteral(
        "UPDATE boutiques SET seuil_stock_minimum_defaut = 2.5, taux_tva = 18, signataire = 'Awa' WHERE id = 1"));
    ParametresStockTab* t = ouvrir<ParametresStockScreen>(3)->onglet();
    EXPECT_EQ(t->seuil()->text(), QStringLiteral("2.50"));
    t->magasin()->click();
    // An empty threshold cannot be read as a number. The save must fall back on the loaded 2.5,
    // not on 0 or on the default 5.
    t->seuil()->clear();
    t->boutonSave()->click();
    ASSERT_TRUE(attendreTaches());
    // The 1 shows that the other change on the page was saved all the same.
    EXPECT_EQ(valeur(QStringLiteral(
                  "SELECT CONCAT(magasin_actif, '/', seuil_stock_minimum_defaut, '/', taux_tva, '/', signataire)"
                  " FROM boutiques WHERE id = 1")),
              QStringLiteral("1/2.500/18.00/Awa"));
}

TEST_F(ConfigDb, StockLigneNeuveAvecColonnesNulles) {
    // NULL in each column the page reads, to check the defaults one by one.
    sql(QStringLiteral(
        "UPDATE boutiques SET magasin_actif = NULL, images_produits_actives = NULL, qte_casier_actif = NULL,"
        " seuil_stock_minimum_defaut = NULL WHERE id = 1"));
    ParametresStockTab* t = ouvrir<ParametresStockScreen>(3)->onglet();
    EXPECT_FALSE(t->magasin()->isChecked());
    EXPECT_FALSE(t->images()->isChecked());
    // The odd one out: this option is on when the column is NULL, while the two above are off.
    EXPECT_TRUE(t->qteCasier()->isChecked());
    EXPECT_EQ(t->seuil()->text(), QStringLiteral("5"));
}

// The shop row out of reach while the page loads: the defaults shown are never written back.
TEST_F(ConfigDb, LectureEchoueeRienNEstEnregistre) {
    // Values that can be recognised at the end; with magasin_actif at 0, a click on the switch
    // that got saved would show.
    sql(QStringLiteral("UPDATE boutiques SET nom = 'Cave du Plateau', magasin_actif = 0 WHERE id = 1"));
    sql(QStringLiteral("RENAME TABLE boutiques TO boutiques_cachee"));
    {
        // Tied to the inner block: the table gets its name back before the final query, and also
        // when the ASSERT below leaves the test early.
        const auto retour = qScopeGuard([this] { sql(QStringLiteral("RENAME TABLE boutiques_cachee TO boutiques")); });
        ParametresStockTab* stock = ouvrir<ParametresStockScreen>(3)->onglet();
        ASSERT_TRUE(stock);
        EXPECT_TRUE(stock->findChild<QLabel*>(QStringLiteral("lectureEchouee")));
        // A change normally enables the save button; here it must stay disabled, because the form
        // holds defaults and not the shop's values.
        stock->magasin()->click();
        EXPECT_FALSE(stock->boutonSave()->isEnabled());
        // Called directly, since a disabled button cannot be clicked: the method has to refuse by
        // itself as well.
        stock->sauvegarder();
        ParametresVenteTab* vente = ouvrir<ParametresVenteScreen>(2)->onglet();
        vente->carte()->click();
        EXPECT_FALSE(vente->boutonSave()->isEnabled());
        // This page saves its switch at once and has no button to block, so the switch itself is
        // disabled.
        auto* caisses = ouvrir<CaisseVenteScreen>(7);
        EXPECT_FALSE(caisses->interrupteurCaissierUnique()->isEnabled());
        BoutiqueTab* boutique = ouvrir<BoutiqueScreen>(0)->onglet();
        boutique->champ(QStringLiteral("ville"))->definirTexte(QStringLiteral("Dakar"));
        EXPECT_FALSE(boutique->boutonSave()->isEnabled());
        attendreTaches();
    }
    // The name, the stock option and the card option are unchanged by the clicks made on the
    // pages.
    EXPECT_EQ(
        valeur(QStringLiteral("SELECT CONCAT(nom, '/', magasin_actif, '/', carte_actif) FROM boutiques WHERE id = 1")),
        QStringLiteral("Cave du Plateau/0/0"));
}

// A discount the field cannot hold: no sign can be typed, and more than 100 % is refused on save
// with a French text; the stored value stays.
TEST_F(ConfigDb, VenteRemiseHorsBornesRefusee) {
    sql(QStringLiteral("UPDATE boutiques SET remise_activee = 1, remise_defaut_pct = 10 WHERE id = 1"));
    ParametresVenteTab* t = ouvrir<ParametresVenteScreen>(2)->onglet();
    // Emptied first, so that the text is built up from nothing, one character at a time.
    t->remisePct()->clear();
    // Typed key by key: the field's validator keeps only what it can hold.
    for (const QChar c : QStringLiteral("-12,5abc")) {
        // setText does not consult the validator, so the loop does: it tries the text with one
        // more character and keeps it unless it is Invalid. The '-' is refused, '1', '12', '12,'
        // and '12,5' are kept, then the letters are refused.
        QString essai = t->remisePct()->text() + c;
        int pos = int(essai.size());
        if (t->remisePct()->validator()->validate(essai, pos) != QValidator::Invalid) t->remisePct()->setText(essai);
    }
    EXPECT_EQ(t->remisePct()->text(), QStringLiteral("12,5"));
    // Put in with setText, which skips the validator, so that 150 reaches the check made on save.
    t->remisePct()->setText(QStringLiteral("150"));
    t->boutonSave()->click();
    ASSERT_TRUE(attendreTaches());
    EXPECT_EQ(messageBarre(), QStringLiteral("La remise par défaut doit être un pourcentage entre 0 et 100."));
    // Still the 10 set at the start: the refused save wrote nothing for this column.
    EXPECT_EQ(valeur(QStringLiteral("SELECT remise_defaut_pct FROM boutiques WHERE id = 1")), QStringLiteral("10.00"));
}

TEST_F(ConfigDb, VenteRemiseEtValidites) {
    // Starts from values the page must hand back untouched: an unknown routing, and an audience
    // for batch sales while those sales are off.
    sql(QStringLiteral(
        "UPDATE boutiques SET routage_caisse = 'autre', vente_lot_activee = 0, vente_lot_visible_pour = 'compte',"
        " avoir_monnaie_validite_unite = 'mois' WHERE id = 1"));
    ParametresVenteTab* t = ouvrir<ParametresVenteScreen>(2)->onglet();
    // A routing none of ours shows no segment and goes back unchanged.
    EXPECT_EQ(t->routage()->checkedButton(), nullptr);
    // The percentage is hidden as long as discounts are switched off; the click below reveals it.
    EXPECT_FALSE(t->blocRemise()->isVisibleTo(t));
    t->remise()->click();
    EXPECT_TRUE(t->blocRemise()->isVisibleTo(t));
    // A rate of zero leaves the field empty with '0' as a hint, so the user does not have to erase
    // a digit first.
    EXPECT_EQ(t->remisePct()->placeholderText(), QStringLiteral("0"));
    t->remisePct()->setText(QStringLiteral("12,5"));
    t->dureeBoisson()->illimite()->click();
    // A negative number of days or months is not refused: it is stored as typed, and read back as
    // unlimited further down.
    t->dureeBoisson()->valeur()->setText(QStringLiteral("-3"));
    t->dureeMonnaie()->illimite()->click();  // unlimited off, value left empty
    t->boutonSave()->click();
    ASSERT_TRUE(attendreTaches());
    EXPECT_EQ(messageBarre(), QStringLiteral("Paramètres enregistrés"));
    // Reading the result in order: discount on, '12,5' stored as 12.50, routing and audience
    // unchanged, -3 as typed, the empty value as 0, and the unit kept.
    EXPECT_EQ(valeur(QStringLiteral(
                  "SELECT CONCAT_WS('/', remise_activee, remise_defaut_pct, routage_caisse, vente_lot_visible_pour,"
                  " avoir_boisson_validite_valeur, avoir_monnaie_validite_valeur, avoir_monnaie_validite_unite)"
                  " FROM boutiques WHERE id = 1")),
              QStringLiteral("1/12.50/autre/compte/-3/0/mois"));
    ParametresVenteTab* relu = ouvrir<ParametresVenteScreen>(2)->onglet();
    EXPECT_EQ(relu->remisePct()->text(), QStringLiteral("12.50"));
    // Both -3 and 0 come back as unlimited with an empty field, so a stored value that is not
    // above zero does not show up as a duration.
    for (ChampDuree* d : {relu->dureeBoisson(), relu->dureeMonnaie()}) {
        EXPECT_TRUE(d->illimite()->isChecked());
        EXPECT_TRUE(d->valeur()->text().isEmpty());
    }
    // The unit survives although the duration is unlimited.
    EXPECT_EQ(relu->dureeMonnaie()->unite()->currentText(), QStringLiteral("Mois"));
}

TEST_F(ConfigDb, VenteReserveVisibleSeulementPourVendableAutorise) {
    // The reserve's display mode is a value the page does not know, to see which choice it falls
    // back on.
    sql(
        QStringLiteral("UPDATE boutiques SET affichage_stock_type = 'vendable', autoriser_vente_stock_reserve = 0,"
                       " affichage_stock_reserve = 'bizarre' WHERE id = 1"));
    ParametresVenteTab* t = ouvrir<ParametresVenteScreen>(2)->onglet();
    // The type of stock is right but selling the reserve is not allowed; the block needs both
    // conditions.
    EXPECT_FALSE(t->blocReserve()->isVisibleTo(t));
    t->venteReserve()->click();
    EXPECT_TRUE(t->blocReserve()->isVisibleTo(t));
    EXPECT_EQ(t->affichageReserve()->currentText(), QStringLiteral("Colonne dédiée à côté du stock"));
    // Changing the index from code does not emit activated, which Qt keeps for a choice made by
    // the user. The signal is emitted by hand so that the page reacts.
    t->stockType()->setCurrentIndex(0);
    Q_EMIT t->stockType()->activated(0);
    EXPECT_FALSE(t->blocReserve()->isVisibleTo(t));
    // Index 0 stands for 'physique'. configSaisie gives the settings as they are in the form, so
    // nothing needs to be saved here.
    EXPECT_EQ(t->configSaisie().affichageStockType, QStringLiteral("physique"));
}

TEST_F(ConfigDb, VenteCodesDePaiementMobile) {
    ParametresVenteTab* t = ouvrir<ParametresVenteScreen>(2)->onglet();
    EXPECT_TRUE(t->findChild<QLabel*>(QStringLiteral("aucunCode")));
    // Passing nullopt opens the form for a new code instead of an existing one.
    t->ouvrirCode(std::nullopt);
    auto* d = DialogueSuperpose::ouverts(fenetre.get()).first();
    d->findChild<QPushButton*>(QStringLiteral("valider"))->click();
    EXPECT_EQ(d->findChild<ChampTexte*>(QStringLiteral("operateur"))->erreur(), QStringLiteral("Champ requis"));
    d->findChild<ChampTexte*>(QStringLiteral("operateur"))->definirTexte(QStringLiteral("  MTN Mobile Money "));
    d->findChild<ChampTexte*>(QStringLiteral("code"))->definirTexte(QStringLiteral("*144*1*55#"));
    d->findChild<QPushButton*>(QStringLiteral("valider"))->click();
    // The code is saved by the dialog and the list fills up later, so the list's size is what
    // tells that the round trip is over.
    ASSERT_TRUE(testsupport::attendre([&] { return t->codes().size() == 1; }));
    EXPECT_EQ(messageBarre(), QStringLiteral("Code créé"));
    // The name is trimmed and the code keeps its stars and hash sign. The holder was left empty
    // and is stored as '', hence the two slashes in a row.
    EXPECT_EQ(
        valeur(QStringLiteral("SELECT CONCAT_WS('/', libelle, code, detenteur, actif) FROM codes_paiement_mobile")),
        QStringLiteral("MTN Mobile Money/*144*1*55#//1"));
    EXPECT_EQ(t->findChild<QLabel*>(QStringLiteral("detail"))->text(), QStringLiteral("*144*1*55#"));
    // Codes are written on their own and do not count as a change to the page's settings.
    EXPECT_EQ(t->boutonSave()->text(), QStringLiteral("Aucune modification"));
    t->supprimerCode(t->codes().first());
    confirmerDialogue(fenetre.get());
    ASSERT_TRUE(testsupport::attendre([&] { return t->codes().isEmpty(); }));
    EXPECT_EQ(messageBarre(), QStringLiteral("Code supprimé"));
    EXPECT_EQ(compter(QStringLiteral("codes_paiement_mobile")), 0);
}

TEST_F(ConfigDb, BoutiqueLogoDeDeuxMegaOctetsAuPlus) {
    BoutiqueTab* t = ouvrir<BoutiqueScreen>(0)->onglet();
    EXPECT_EQ(t->boutonChoisirLogo()->text(), QStringLiteral("Choisir un logo"));
    EXPECT_FALSE(t->boutonSupprimerLogo()->isVisibleTo(t));
    // One byte over the limit: refused on the spot, without a task being started, so the page is
    // not left busy.
    t->televerserLogo(QByteArray(ParametresService::kTailleMaxLogo + 1, 'x'));
    EXPECT_EQ(messageBarre(), QStringLiteral("Fichier trop volumineux (max 2 Mo)"));
    EXPECT_FALSE(t->logoOccupe());
    // The same limit has to hold when the picture comes from a file on disk.
    const QString chemin = testsupport::dossierTemporaire() + QStringLiteral("/trop_grand.png");
    {
        // The inner block closes the file, and so writes out its buffer, before the page looks at
        // it.
        QFile f(chemin);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(ParametresService::kTailleMaxLogo + 1, 'y'));
    }
    t->choisirLogoFichier(chemin);
    EXPECT_FALSE(t->logoOccupe());
    EXPECT_EQ(valeur(QStringLiteral("SELECT COALESCE(LENGTH(logo_data), 0) FROM boutiques WHERE id = 1")),
              QStringLiteral("0"));

    // An older kind of logo, given by address; the upload must clear it so that the two do not
    // compete.
    sql(QStringLiteral("UPDATE boutiques SET logo_url = '/ailleurs/logo.png' WHERE id = 1"));
    // Exactly at the limit is accepted: the bound itself is allowed.
    t->televerserLogo(QByteArray(ParametresService::kTailleMaxLogo, 'x'));
    // Busy from the call until the save ends, with the button disabled, so a second upload cannot
    // start meanwhile.
    EXPECT_TRUE(t->logoOccupe());
    EXPECT_FALSE(t->boutonChoisirLogo()->isEnabled());
    ASSERT_TRUE(attendreTaches());
    EXPECT_EQ(messageBarre(), QStringLiteral("Logo mis à jour"));
    // The picture is stored as base64: 2097152 bytes make 699051 groups of three, the last one
    // padded, and four characters for each group give 2796204.
    EXPECT_EQ(
        valeur(QStringLiteral("SELECT CONCAT(LENGTH(logo_data), '/', logo_url IS NULL) FROM boutiques WHERE id = 1")),
        QStringLiteral("2796204/1"));
    EXPECT_TRUE(t->modifie());
    EXPECT_EQ(t->boutonChoisirLogo()->text(), QStringLiteral("Changer"));
    EXPECT_TRUE(t->boutonSupprimerLogo()->isVisibleTo(t));
}

// The chosen file is read on a worker through the bounded reader: a picture is sent, a FIFO (whose
// opening would hang the screen) is refused without waiting for a writer.
TEST_F(ConfigDb, BoutiqueLogoChoisiLuHorsDeLEcran) {
    BoutiqueTab* t = ouvrir<BoutiqueScreen>(0)->onglet();
    const QString fifo = testsupport::dossierTemporaire() + QStringLiteral("/logo_fifo.png");
    // A FIFO left by an earlier run would make mkfifo fail, because the path would already exist.
    QFile::remove(fifo);
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    t->choisirLogoFichier(fifo);
    ASSERT_TRUE(attendreTaches());
    // The refusal must also release the page, or no other logo could be chosen.
    EXPECT_FALSE(t->logoOccupe());
    EXPECT_FALSE(t->modifie());

    const QString chemin = testsupport::dossierTemporaire() + QStringLiteral("/logo_choisi.png");
    // A small but real PNG.
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(chemin, "PNG"));
    t->choisirLogoFichier(chemin);
    // The file is read first and the logo saved after that; waiting for the final message covers
    // both steps.
    ASSERT_TRUE(testsupport::attendre([&] { return messageBarre() == QStringLiteral("Logo mis à jour"); }));
    EXPECT_TRUE(t->modifie());
    EXPECT_NE(valeur(QStringLiteral("SELECT COALESCE(LENGTH(logo_data), 0) FROM boutiques WHERE id = 1")),
              QStringLiteral("0"));
}

TEST_F(ConfigDb, BoutiqueChampsRequisEtDeviseDuPays) {
    // A country missing from the list, with its own currency, and a tax rate this test does not
    // touch.
    sql(QStringLiteral("UPDATE boutiques SET pays = 'Atlantide', devise = 'XAF', taux_tva = 18 WHERE id = 1"));
    BoutiqueTab* t = ouvrir<BoutiqueScreen>(0)->onglet();
    // The unknown country selects nothing, but the stored currency is still shown.
    EXPECT_EQ(t->pays()->liste()->currentIndex(), -1);
    EXPECT_EQ(t->boiteDevise()->text(), QStringLiteral("XAF"));
    t->champ(QStringLiteral("nom"))->definirTexte(QStringLiteral("   "));
    // Both mistakes are reported by the same click, the blank name and the missing country, and no
    // save starts.
    t->boutonSave()->click();
    EXPECT_EQ(t->champ(QStringLiteral("nom"))->erreur(), QStringLiteral("Champ requis"));
    EXPECT_EQ(t->pays()->erreur(), QStringLiteral("Champ requis"));
    EXPECT_FALSE(t->enregistrement());
    t->champ(QStringLiteral("nom"))->definirTexte(QStringLiteral("  Cave du Plateau "));
    t->champ(QStringLiteral("adresse"))->definirTexte(QStringLiteral("Rue 12"));
    t->champ(QStringLiteral("ville"))->definirTexte(QStringLiteral("Conakry"));
    const int guinee = t->pays()->liste()->findData(QStringLiteral("Guinée"));
    t->pays()->liste()->setCurrentIndex(guinee);
    // As a choice made from code does not emit activated, the signal is sent by hand; it is what
    // switches the currency from XAF to GNF.
    Q_EMIT t->pays()->liste()->activated(guinee);
    EXPECT_EQ(t->boiteDevise()->text(), QStringLiteral("GNF"));
    t->boutonSave()->click();
    ASSERT_TRUE(attendreTaches());
    EXPECT_EQ(messageBarre(), QStringLiteral("Informations enregistrées"));
    // The name is trimmed, the currency follows the country, and the tax rate of 18 is still
    // there.
    EXPECT_EQ(
        valeur(QStringLiteral("SELECT CONCAT_WS('/', nom, pays, devise, ville, taux_tva) FROM boutiques WHERE id = 1")),
        QStringLiteral("Cave du Plateau/Guinée/GNF/Conakry/18.00"));
    EXPECT_FALSE(t->modifie());
}

// A name holding the printer's drawer command: the page shows the service's sentence, not a generic
// failure, and the stored record keeps its name.
TEST_F(ConfigDb, UnNomAvecUnCaractereDeControleMontreLaPhraseDuService) {
    // 0x1b is the escape character, put in the middle of the name where trimming cannot remove it.
    const QString esc = QStringLiteral("Cave") + QChar(0x1b) + QStringLiteral("p Plateau");
    // The required fields are filled in, so the page's own checks pass and the refusal has to come
    // from the service.
    sql(
        QStringLiteral("UPDATE boutiques SET nom = 'Cave du Plateau', adresse = 'Rue 12', ville = 'Conakry', "
                       "pays = 'Guinée' WHERE id = 1"));
    BoutiqueTab* t = ouvrir<BoutiqueScreen>(0)->onglet();
    t->champ(QStringLiteral("nom"))->definirTexte(esc);
    t->boutonSave()->click();
    ASSERT_TRUE(attendreTaches());
    EXPECT_EQ(messageBarre(), QStringLiteral("Nom : caractère de contrôle interdit (U+001B)."));
    // The form still counts as changed, so the user can correct the name and save again.
    EXPECT_TRUE(t->modifie());
    EXPECT_EQ(valeur(QStringLiteral("SELECT nom FROM boutiques WHERE id = 1")), QStringLiteral("Cave du Plateau"));

    // The same name is then tried on a register, which is saved through its own dialog.
    sql(QStringLiteral("INSERT INTO caisses (nom, actif) VALUES ('Bar', 1)"));
    CaissesTab* c = ouvrir<CaisseVenteScreen>(7)->onglet();
    c->ouvrirFormulaire(c->caisses().first());
    DialogueSuperpose::ouverts(fenetre.get()).first()->findChild<ChampTexte*>(QStringLiteral("nom"))->definirTexte(esc);
    confirmerDialogue(fenetre.get());
    ASSERT_TRUE(testsupport::attendre(
        [&] { return messageBarre() == QStringLiteral("Nom : caractère de contrôle interdit (U+001B)."); }));
    EXPECT_EQ(compter(QStringLiteral("caisses"), QStringLiteral("nom = 'Bar'")), 1);
}

TEST_F(ConfigDb, BoutiqueSupprimerLeLogoGardeLesModifications) {
    sql(QStringLiteral("UPDATE boutiques SET logo_data = 'iVBORw0KGgo=' WHERE id = 1"));
    BoutiqueTab* t = ouvrir<BoutiqueScreen>(0)->onglet();
    ASSERT_TRUE(t->aUnLogo());
    // An unsaved change, made before the logo is removed: the removal must not reload the form
    // over it.
    t->champ(QStringLiteral("ville"))->definirTexte(QStringLiteral("Bamako"));
    t->supprimerLogo();
    confirmerDialogue(fenetre.get());
    ASSERT_TRUE(attendreTaches());
    EXPECT_EQ(messageBarre(), QStringLiteral("Logo supprimé"));
    EXPECT_FALSE(t->aUnLogo());
    EXPECT_EQ(t->champ(QStringLiteral("ville"))->texte(), QStringLiteral("Bamako"));
    EXPECT_TRUE(t->modifie());
    // Removing the logo writes NULL, not an empty string.
    EXPECT_EQ(valeur(QStringLiteral("SELECT logo_data IS NULL FROM boutiques WHERE id = 1")), QStringLiteral("1"));
}

TEST_F(ConfigDb, BanqueSupprimeeAvecSesComptes) {
    // BOA is inactive and still listed, ahead of Ecobank.
    sql(QStringLiteral("INSERT INTO banques (id, nom, actif) VALUES (1, 'Ecobank', 1), (2, 'BOA', 0)"));
    sql(
        QStringLiteral("INSERT INTO comptes_bancaires (banque_id, intitule, numero_compte, actif) VALUES"
                       " (1, 'Courant', 'CI012345678', 1), (1, 'Épargne', '', 1)"));
    EditeurBanques* e = ouvrir<BoutiqueScreen>(0)->onglet()->banques();
    // The banks are loaded by a task of their own, so opening the page is not enough to have them.
    ASSERT_TRUE(attendreTaches());
    ASSERT_EQ(e->banques().size(), 2);
    // Renaming an inactive bank makes it active again.
    e->showBanqueDialog(e->banques().first());
    auto* d = DialogueSuperpose::ouverts(fenetre.get()).first();
    d->findChild<ChampTexte*>(QStringLiteral("nom"))->definirTexte(QStringLiteral("  BOA Sénégal "));
    confirmerDialogue(fenetre.get());
    ASSERT_TRUE(testsupport::attendre([&] { return messageBarre() == QStringLiteral("Banque modifiée"); }));
    // The name is trimmed and actif goes from 0 to 1, though the dialog was used just for the
    // name.
    EXPECT_EQ(valeur(QStringLiteral("SELECT CONCAT(nom, '/', actif) FROM banques WHERE id = 2")),
              QStringLiteral("BOA Sénégal/1"));

    const Banque ecobank = e->banques().last();
    // The position in the list is checked against the id before deleting, so the test cannot
    // remove the wrong bank.
    ASSERT_EQ(ecobank.id, 1);
    e->supprimerBanque(ecobank);
    auto* c = DialogueSuperpose::ouverts(fenetre.get()).first();
    // The warning counts the bank's accounts, here the two inserted above, before the user
    // confirms.
    EXPECT_TRUE(
        c->findChildren<QLabel*>().last()->text().startsWith(QStringLiteral("Cette banque a 2 compte(s) associé(s)")));
    confirmerDialogue(fenetre.get());
    ASSERT_TRUE(testsupport::attendre([&] { return messageBarre() == QStringLiteral("Banque supprimée"); }));
    // The accounts go with their bank, so no row is left pointing to it.
    EXPECT_EQ(compter(QStringLiteral("comptes_bancaires")), 0);
    EXPECT_EQ(e->banques().size(), 1);
}

TEST_F(ConfigDb, CaissesAjoutRenommageEtCaissierUnique) {
    session.connecterComme(QStringLiteral("gerant"), {9, 905, 917, 918});
    sql(QStringLiteral("INSERT INTO caisses (nom, actif) VALUES ('Bar', 1), ('Caisse 3', 0)"));
    auto* e = ouvrir<CaisseVenteScreen>(7);
    CaissesTab* t = e->onglet();
    // The inactive register is listed and counted too.
    ASSERT_EQ(t->caisses().size(), 2);
    // Adds a register without asking for a name. The name follows the number of registers: two
    // exist, so the new one is 'Caisse 3', even though an inactive one already has that name. Two
    // registers may share a name.
    t->boutonAjouter()->click();
    ASSERT_TRUE(testsupport::attendre([&] { return t->caisses().size() == 3; }));
    EXPECT_EQ(messageBarre(), QStringLiteral("Caisse créée"));
    EXPECT_EQ(compter(QStringLiteral("caisses"), QStringLiteral("nom = 'Caisse 3'")), 2);

    t->ouvrirFormulaire(t->caisses().first());
    auto* d = DialogueSuperpose::ouverts(fenetre.get()).first();
    auto* nom = d->findChild<ChampTexte*>(QStringLiteral("nom"));
    nom->definirTexte(QStringLiteral("   "));
    confirmerDialogue(fenetre.get());
    EXPECT_FALSE(d->estFerme());  // an empty name does nothing
    // The same dialog is still open and is used again; the spaces around the name are trimmed on
    // save.
    nom->definirTexte(QStringLiteral("  Comptoir  "));
    confirmerDialogue(fenetre.get());
    ASSERT_TRUE(testsupport::attendre([&] { return messageBarre() == QStringLiteral("Caisse enregistrée"); }));
    EXPECT_EQ(compter(QStringLiteral("caisses"), QStringLiteral("nom = 'Comptoir'")), 1);

    Interrupteur* unique = e->interrupteurCaissierUnique();
    // The switch saves at once. It is hidden while the save runs, which prevents a second click,
    // and shown again when the task ends.
    unique->click();
    EXPECT_TRUE(e->enregistrementConfig());
    EXPECT_FALSE(unique->isVisibleTo(e));
    ASSERT_TRUE(attendreTaches());
    EXPECT_TRUE(unique->isVisibleTo(e));
    EXPECT_EQ(valeur(QStringLiteral("SELECT caissier_unique_actif FROM boutiques WHERE id = 1")), QStringLiteral("1"));
}

}  // namespace
