// The back-office lists with the server gone (settings, statistics, suppliers, bank deposits, staff,
// stock): a list that was read keeps its rows and says in its place that it could not be read again; a
// list never read shows the sentence instead of its empty text ("Aucun fournisseur" would claim the
// shop has none); a drop-down that could not be read says so instead of offering no choice. With the
// server back, « Réessayer » reads again, without a restart.

#include "lectures_echouees.h"
#include "core/widgets/barre_message.h"
#include "screens/depenses/versement_bancaire_screen.h"
#include "screens/parametres/convertir_dialog.h"
#include "screens/parametres/utilisateurs_screen.h"

#include <QAbstractButton>
#include <QComboBox>

#include <gtest/gtest.h>

#include <string>

namespace lectures_echouees_test {

struct CasGestion {
    const char* ecran;       // the screen's class, as the router builds it
    const char* quoi;        // what its sentence says it could not read
    const char* ligne;       // a row written before it opens, as the screen shows it; none: the list stays empty
    const char* vide;        // the text saying it holds nothing, which must not stand under the sentence
    const char* actualiser;  // the button that reads again while nothing failed; "": « Réessayer »
    const char* nomCas;
};

class BaseGestion : public BaseLectures {
protected:
    void SetUp() override {
        BaseLectures::SetUp();
        if (IsSkipped()) return;
        sql("INSERT INTO emballages (id, nom) VALUES (4, 'Casier Solibra')");
        sql("INSERT INTO utilisateurs (id, nom, prenom, login, role) VALUES (8, 'Kouassi', 'Yao', 'yao', 'serveur')");
        sql("INSERT INTO codes_paiement_mobile (id, libelle, code) VALUES (2, 'Wave Sénégal', '*880#')");
        sql("INSERT INTO fournisseurs (id, nom) VALUES (6, 'Brasserie du Nord')");
        sql("INSERT INTO employes (id, nom, prenom, poste) VALUES (9, 'Bamba', 'Issa', 'Barman')");
        sql("INSERT INTO banques (id, nom) VALUES (2, 'Ecobank')");
    }

    // Whether the screen shows the text, in a list in view or in a label.
    static bool affiche(QWidget* ecran, const QString& texte) {
        if (montre(ecran, texte)) return true;
        for (auto* l : ecran->findChildren<QLabel*>())
            if (l->isVisibleTo(ecran) && l->text().contains(texte)) return true;
        return false;
    }
    static void relire(QWidget* ecran, const char* actualiser) {
        if (!*actualiser) {
            for (auto* b : ecran->findChildren<QPushButton*>(QStringLiteral("reessayerLecture"))) b->click();
            return;
        }
        for (auto* b : ecran->findChildren<QAbstractButton*>(QLatin1String(actualiser)))
            if (b->isVisibleTo(ecran)) return b->click();
        ADD_FAILURE() << "pas de bouton " << actualiser;
    }
    static QString attendue(const CasGestion& c) {
        return QStringLiteral("Impossible de lire ") + QString::fromUtf8(c.quoi) +
               QStringLiteral(" : le serveur ne répond pas");
    }
};

class LecturesGestion : public BaseGestion, public ::testing::WithParamInterface<CasGestion> {};

// A list read once, then the server gone: the rows stay under the sentence and « Réessayer »; the
// server back, « Réessayer » reads again.
TEST_P(LecturesGestion, GardeSesLignesEtRelitAuRetourDuServeur) {
    const CasGestion& c = GetParam();
    QWidget* ecran = ouvrir(c.ecran);
    ASSERT_TRUE(ecran);
    const QString ligne = QString::fromUtf8(c.ligne ? c.ligne : "");
    if (c.ligne) {
        ASSERT_TRUE(testsupport::attendre([&] { return affiche(ecran, ligne); }, 20000));
    }
    testsupport::attendreRepos();
    EXPECT_TRUE(phrase(ecran).isEmpty()) << phrase(ecran).toStdString();

    poste_->couper();
    relire(ecran, c.actualiser);
    ASSERT_TRUE(testsupport::attendre([&] { return phrase(ecran) == attendue(c); }, 20000))
        << phrase(ecran).toStdString();
    testsupport::attendreRepos();
    testsupport::capturer(*fenetre, QStringLiteral("lecture_echouee_") + QLatin1String(c.nomCas));
    if (c.ligne) {
        EXPECT_TRUE(affiche(ecran, ligne));
    }

    poste_->retablir();
    reessayer(ecran);
    EXPECT_TRUE(testsupport::attendre([&] { return phrase(ecran).isEmpty(); }, 20000)) << phrase(ecran).toStdString();
    if (c.ligne) {
        EXPECT_TRUE(testsupport::attendre([&] { return affiche(ecran, ligne); }, 20000));
    }
}

// A list never read, the server gone from the start: the sentence in place of its empty text, and the
// list once the server is back.
TEST_P(LecturesGestion, JamaisLueNeSeDitPasVide) {
    const CasGestion& c = GetParam();
    poste_->couper();
    QWidget* ecran = ouvrir(c.ecran);
    ASSERT_TRUE(ecran);
    ASSERT_TRUE(testsupport::attendre([&] { return phrase(ecran) == attendue(c); }, 20000))
        << phrase(ecran).toStdString();
    testsupport::attendreRepos();
    testsupport::capturer(*fenetre, QStringLiteral("lecture_jamais_lue_") + QLatin1String(c.nomCas));
    if (*c.vide) {
        EXPECT_FALSE(affiche(ecran, QString::fromUtf8(c.vide)));
    }

    poste_->retablir();
    reessayer(ecran);
    EXPECT_TRUE(testsupport::attendre([&] { return phrase(ecran).isEmpty(); }, 20000)) << phrase(ecran).toStdString();
    if (c.ligne) {
        EXPECT_TRUE(testsupport::attendre([&] { return affiche(ecran, QString::fromUtf8(c.ligne)); }, 20000));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ecrans, LecturesGestion,
    ::testing::Values(
        CasGestion{"EmballagesScreen", "les emballages", "Casier Solibra", "Aucun emballage configuré", "actualiser",
                   "emballages"},
        CasGestion{"ServeursScreen", "les serveurs", "Kouassi", "Aucun serveur trouvé", "actualiser", "serveurs"},
        CasGestion{"CaisseVenteScreen", "les caisses", "Caisse bar", "Aucune caisse créée", "actualiser", "caisses"},
        CasGestion{"ParametresVenteScreen", "les codes de paiement", "Wave Sénégal", "Aucun code", "", "codesPaiement"},
        CasGestion{"HistoriqueCommandesScreen", "les commandes", nullptr, "Aucune commande sur cette période", "",
                   "historiqueCommandes"},
        CasGestion{"VersementsFournisseurScreen", "les versements", nullptr, "Aucune transaction", "",
                   "versementsFournisseurs"},
        CasGestion{"CompteFournisseurScreen", "les fournisseurs", "Brasserie du Nord", "Aucun fournisseur", "",
                   "comptesFournisseurs"},
        CasGestion{"CommandeDirecteScreen", "les fournisseurs et les produits", nullptr, "", "", "commandeDirecte"},
        CasGestion{"BonCommandeScreen", "les fournisseurs et les produits", nullptr, "", "", "bonCommande"},
        CasGestion{"EmployesScreen", "les salariés", "Bamba", "Aucun salarié ne correspond", "", "salaries"},
        CasGestion{"HistoriqueTransfertsScreen", "les transferts", nullptr, "Aucun transfert sur cette période", "",
                   "transferts"},
        CasGestion{"DefectueuxScreen", "les retraits défectueux", nullptr, "Aucun retrait défectueux", "",
                   "defectueux"}),
    [](const ::testing::TestParamInfo<CasGestion>& i) { return std::string(i.param.nomCas); });

class ChoixIllisibles : public BaseGestion {};

// The deposits' bank filter read with the server gone holds the sentence, not an empty choice; a new
// deposit is refused with it rather than "Aucune banque disponible"; the server back, the banks come.
TEST_F(ChoixIllisibles, LesBanquesDesVersementsLeDisent) {
    const QString sentence = QStringLiteral("Impossible de lire les banques : le serveur ne répond pas");
    poste_->couper();
    QWidget* ecran = ouvrir("VersementBancaireScreen");
    ASSERT_TRUE(ecran);
    auto* banque = ecran->findChild<QComboBox*>(QStringLiteral("filtreBanque"));
    ASSERT_TRUE(banque);
    ASSERT_TRUE(testsupport::attendre([&] { return banque->itemText(0) == sentence; }, 20000))
        << banque->itemText(0).toStdString();
    EXPECT_EQ(banque->count(), 1);
    EXPECT_TRUE(banque->isVisibleTo(ecran));
    ASSERT_TRUE(testsupport::attendre([&] { return !phrase(ecran).isEmpty(); }, 20000));
    auto* versements = qobject_cast<VersementBancaireScreen*>(ecran);
    ASSERT_TRUE(versements);
    EXPECT_EQ(versements->_ouvrirFormulaire(), nullptr);
    EXPECT_TRUE(affiche(fenetre.get(), sentence));
    EXPECT_FALSE(affiche(fenetre.get(), QStringLiteral("Aucune banque disponible")));

    poste_->retablir();
    reessayer(ecran);
    EXPECT_TRUE(testsupport::attendre([&] { return banque->findText(QStringLiteral("Ecobank")) >= 0; }, 20000));
    EXPECT_EQ(banque->itemText(0), QStringLiteral("Toutes"));
    EXPECT_TRUE(testsupport::attendre([&] { return phrase(ecran).isEmpty(); }, 20000));
}

// The waiters to convert read with the server gone: the page says it could not read them, never
// "Aucun serveur"; the server back, the conversion opens on them.
TEST_F(ChoixIllisibles, LesServeursAConvertirLeDisent) {
    auto* ecran = qobject_cast<UtilisateursScreen*>(ouvrir("UtilisateursScreen"));
    ASSERT_TRUE(ecran);
    ASSERT_TRUE(testsupport::attendre([&] { return ecran->onglet() != nullptr && !ecran->enChargement(); }, 20000));
    poste_->couper();
    ecran->onglet()->ouvrirConvertir();
    ASSERT_TRUE(testsupport::attendre(
        [&] {
            BarreMessage* b = BarreMessage::courante(fenetre.get());
            return b && b->texte() == QStringLiteral("Impossible de lire les serveurs : le serveur ne répond pas");
        },
        20000));
    testsupport::attendreRepos();
    EXPECT_TRUE(DialogueSuperpose::ouverts(fenetre.get()).isEmpty());

    poste_->retablir();
    ecran->onglet()->ouvrirConvertir();
    EXPECT_TRUE(testsupport::attendre([&] { return fenetre->findChild<ConvertirDialog*>() != nullptr; }, 20000));
    EXPECT_TRUE(DialogueSuperpose::ouverts(fenetre.get()).isEmpty());
}

}  // namespace lectures_echouees_test
