// Every settings page and editor rendered in both themes at 1280 × 800 and 900 × 600: nothing may be
// cut at the right (a form wider than its page), and two faces are compared with reference pictures
// (TOLVANE_ECRIRE_REFERENCES=1 writes them anew). TOLVANE_CAPTURES=<folder> keeps a picture of each.

#include "parametres_fixture.h"
#include "screens/parametres/boutique_screen.h"
#include "screens/parametres/caisse_vente_screen.h"
#include "screens/parametres/editeur_banques.h"
#include "screens/parametres/emballages_screen.h"
#include "screens/parametres/parametres_stock_screen.h"
#include "screens/parametres/parametres_vente_screen.h"
#include "screens/parametres/serveurs_screen.h"
#include "screens/parametres/utilisateurs_screen.h"
#include "support/attente_ecrans.h"
#include "support/installation_test.h"

#include <QScrollArea>

#include <gtest/gtest.h>

namespace {

// Fills a test database with rows for the settings pages, opens the pages at chosen sizes and
// themes, and measures whether their content fits. SetUp inserts the rows before the test body
// runs, so each page opened finds data to lay out. The tests then go through ouvrir, given a page
// number, a window size and a dark flag, and pass the result either to the width check, which also
// takes a picture, or to the reference comparison. Dialogs are opened on top of a page that is
// already showing, and the same check measures both.
class ApercusParametres : public PagesParametresDb {
protected:
    void SetUp() override {
        PagesParametresDb::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it is
        // tested again here before any SQL is sent.
        if (IsSkipped() || HasFatalFailure()) return;
        remplir();
    }
    void remplir();
    // No scrolling content of the page or of an open editor is wider than its area.
    void verifierLargeurs(const QString& nom) {
        testsupport::attendreRepos();
        for (auto* z : fenetre->findChildren<QScrollArea*>()) {
            // With the horizontal bar always off, extra width is cut and cannot be scrolled to;
            // areas that may show a bar are left out. The widget() test also protects the
            // dereference below.
            if (!z->isVisible() || !z->widget() || z->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff) continue;
            // The minimum hint is the width the content asks for at the least, whatever width it
            // has now. One pixel of slack is allowed: a 600-pixel viewport accepts 601 and fails
            // at 602. EXPECT lets the remaining areas be checked and the picture be taken after a
            // failure.
            EXPECT_LE(z->widget()->minimumSizeHint().width(), z->viewport()->width() + 1)
                << nom.toStdString() << " : " << z->widget()->objectName().toStdString();
        }
        capturer(nom);
    }
};

void ApercusParametres::remplir() {
    sql(QStringLiteral("INSERT INTO caisses (nom, actif) VALUES ('Caisse bar', 1), ('Caisse terrasse', 0)"));
    sql(
        QStringLiteral("INSERT INTO codes_paiement_mobile (libelle, code, detenteur, actif) VALUES"
                       " ('MTN Mobile Money', '*144*1*55#', 'Awa Diop', 1), ('Moov Money', '*155#', '', 1)"));
    // No test here signs in, so the password column holds a plain filler. One account has its
    // whole name in nom and an empty prenom.
    sql(
        QStringLiteral("INSERT INTO utilisateurs (nom, prenom, login, mot_de_passe, role, permissions, actif) VALUES"
                       " ('KONE', 'Ibrahim', 'ibrahim', 'x', 'serveur', '[]', 1), ('TRAORE Awa', '', 'awa.t', 'x', "
                       "'serveur', '[]', 0),"
                       " ('Diallo', 'Mariam', 'mariam', 'x', 'caissier', '[1,101]', 1), ('Bamba', 'Yao', 'yao', 'x', "
                       "'gerant', '[]', 1)"));
    // The time is relative to the server's clock, so the last sign-in is five minutes old whatever
    // the day of the run.
    sql(QStringLiteral(
        "UPDATE utilisateurs SET derniere_connexion = NOW() - INTERVAL 5 MINUTE WHERE login = 'mariam'"));
    sql(
        QStringLiteral("INSERT INTO emballages (nom, type, valeur, actif, livrable) VALUES"
                       " ('Casier 24 bouteilles', 'emballage', 1500, 1, 1), ('Fût 30 L', 'emballage', 25000, 0, 0),"
                       " ('Palette bois', 'palette', 12000, 1, 1)"));
    // The ids are set by hand because the accounts inserted next refer to bank 1.
    sql(QStringLiteral("INSERT INTO banques (id, nom, actif) VALUES (1, 'Ecobank', 1), (2, 'Société Générale', 1)"));
    sql(
        QStringLiteral("INSERT INTO comptes_bancaires (banque_id, intitule, numero_compte, actif) VALUES"
                       " (1, 'Compte Courant', 'CI012345678', 1), (1, 'Compte Épargne', '', 1)"));
    // This changes row 1 and does not create it: without that row the UPDATE would match nothing
    // and raise no error.
    sql(
        QStringLiteral("UPDATE boutiques SET nom = 'Cave du Plateau', adresse = 'Rue 12', ville = 'Abidjan',"
                       " pays = 'Côte d''Ivoire', telephone = '27 20 30 40' WHERE id = 1"));
    sql(
        QStringLiteral("UPDATE boutiques SET remise_activee = 1, remise_defaut_pct = 12.5, vente_lot_activee = 1,"
                       " autoriser_vente_stock_reserve = 1, avoir_boisson_validite_valeur = 30 WHERE id = 1"));
}

TEST_F(ApercusParametres, AucunePageNeDeborde) {
    for (bool sombre : {false, true})
        for (QSize t : {QSize(1280, 800), QSize(900, 600)}) {
            // Width and theme make the suffix, as in "900_sombre". Height is left out, so two
            // sizes of equal width would share their picture names.
            const QString suffixe = QStringLiteral("%1_%2").arg(t.width()).arg(sombre ? "sombre" : "clair");
            ASSERT_TRUE(ouvrir<CaisseVenteScreen>(7, t, sombre));
            verifierLargeurs(QStringLiteral("caisses_") + suffixe);
            ASSERT_TRUE(ouvrir<ParametresStockScreen>(3, t, sombre));
            verifierLargeurs(QStringLiteral("stock_") + suffixe);
            ASSERT_TRUE(ouvrir<ParametresVenteScreen>(2, t, sombre));
            verifierLargeurs(QStringLiteral("vente_") + suffixe);
            auto* b = ouvrir<BoutiqueScreen>(0, t, sombre);
            ASSERT_TRUE(b);
            verifierLargeurs(QStringLiteral("boutique_") + suffixe);
            b->onglet()->onglets()->selectionner(1);
            attendreTaches();
            // first() needs a non-empty list: it relies on the banks inserted by remplir and on
            // the wait just above.
            b->onglet()->banques()->basculer(b->onglet()->banques()->banques().first().id);
            verifierLargeurs(QStringLiteral("banques_") + suffixe);
            auto* em = ouvrir<EmballagesScreen>(4, t, sombre);
            ASSERT_TRUE(em);
            verifierLargeurs(QStringLiteral("emballages_") + suffixe);
            em->onglet()->ouvrirFormulaire(QStringLiteral("emballage"), em->types().first());
            verifierLargeurs(QStringLiteral("emballage_dialogue_") + suffixe);
            auto* se = ouvrir<ServeursScreen>(6, t, sombre);
            ASSERT_TRUE(se);
            verifierLargeurs(QStringLiteral("serveurs_") + suffixe);
            se->onglet()->ouvrirFormulaire(se->serveurs().first());
            verifierLargeurs(QStringLiteral("serveur_dialogue_") + suffixe);
            auto* ut = ouvrir<UtilisateursScreen>(5, t, sombre);
            ASSERT_TRUE(ut);
            verifierLargeurs(QStringLiteral("utilisateurs_") + suffixe);
            ut->onglet()->ouvrirFormulaire(ut->comptes().first());
            verifierLargeurs(QStringLiteral("utilisateur_dialogue_") + suffixe);
            // The installation file is written before the page and its blank form are opened, and
            // erased after the measure so that the following pages and the next pass start without
            // it.
            ASSERT_TRUE(testsupport::ecrireFichierInstallation(R"({"mot_de_passe_defaut": "482913"})"));
            ouvrir<UtilisateursScreen>(5, t, sombre)->onglet()->ouvrirFormulaire();
            verifierLargeurs(QStringLiteral("utilisateur_nouveau_") + suffixe);
            testsupport::effacerFichierInstallation();
            ouvrir<UtilisateursScreen>(5, t, sombre)->onglet()->ouvrirConvertir();
            attendreTaches();
            verifierLargeurs(QStringLiteral("convertir_") + suffixe);
        }
}

// A theme switch keeps the page: what it painted follows the new theme.
TEST_F(ApercusParametres, BasculeDeTheme) {
    auto* e = ouvrir<UtilisateursScreen>(5, {1280, 800}, false);
    ASSERT_TRUE(e);
    TolvaneApp::appliquerTheme(true);
    tableau->mettreAJour(true);
    // Comparing pointers shows that the page was kept and not rebuilt.
    EXPECT_EQ(tableau->pageCourante(), e);
    verifierLargeurs(QStringLiteral("utilisateurs_bascule_sombre"));
    // The second half goes the opposite way, from dark to light, on another page.
    auto* b = ouvrir<BoutiqueScreen>(0, {1280, 800}, true);
    TolvaneApp::appliquerTheme(false);
    tableau->mettreAJour(false);
    EXPECT_EQ(tableau->pageCourante(), b);
    verifierLargeurs(QStringLiteral("boutique_bascule_claire"));
}

TEST_F(ApercusParametres, References) {
    // The two references differ in page, size and theme: large and light here, small and dark
    // below. Both show the rows of remplir, so changing a displayed value there also changes the
    // picture.
    ASSERT_TRUE(ouvrir<ParametresVenteScreen>(2, {1280, 800}, false));
    comparerReference(QStringLiteral("parametres_vente_1280_claire"));
    ASSERT_TRUE(ouvrir<ServeursScreen>(6, {900, 600}, true));
    comparerReference(QStringLiteral("serveurs_900_sombre"));
}

}  // namespace
