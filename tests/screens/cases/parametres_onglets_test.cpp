// The settings tabs without a server: what each sub-right shows, the counters and their plurals,
// the user editor's boxes and checks, and the layout thresholds. The tabs are given their data and
// operations directly, as their pages give them.

#include "core/widgets/barre_message.h"
#include "core/utils/horloge.h"
#include "core/widgets/dialogue_superpose.h"
#include "core/widgets/feuille_bas.h"
#include "core/widgets/interrupteur.h"
#include "core/widgets/tache.h"
#include "faux_dialogues.h"
#include "faux_session.h"
#include "screens/dashboard/module_routes.h"
#include "screens/parametres/boutique_screen.h"
#include "screens/parametres/caisse_vente_screen.h"
#include "screens/parametres/composants_parametres.h"
#include "screens/parametres/comptes_communs.h"
#include "screens/parametres/editeur_banques.h"
#include "screens/parametres/serveurs_screen.h"
#include "screens/parametres/utilisateur_dialog.h"
#include "screens/parametres/utilisateurs_screen.h"
#include "services/commun/droits_session.h"
#include "support/attente.h"
#include "support/attente_ecrans.h"
#include "support/rendu.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

// A read that succeeded with `lignes`.
template <class T>
tache::Issue<QList<T>> lues(QList<T> lignes) {
    tache::Issue<QList<T>> r;
    r.valeur = std::move(lignes);
    return r;
}

class OngletsParametres : public ::testing::Test {
protected:
    void SetUp() override {
        fenetre.resize(1280, 800);
        fenetre.show();
    }
    void droits(QList<int> p) { session.connecterComme(QStringLiteral("gerant"), std::move(p)); }

    template <class T>
    QList<T*> enfants(QWidget* w, const char* nom) {
        return w->findChildren<T*>(QString::fromLatin1(nom));
    }

    FauxSession session;
    QWidget fenetre;
};

Utilisateur compte(qint64 id, const QString& nom, RoleUtilisateur role, bool actif, QList<int> perms = {}) {
    Utilisateur u;
    u.id = id;
    u.nom = nom;
    u.login = nom.toLower();
    u.role = role;
    u.actif = actif;
    u.permissions = std::move(perms);
    return u;
}

TEST_F(OngletsParametres, CaissesSansNouvelleNiModifier) {
    droits({9, 905});
    CaissesTab t(&session, {{1, QStringLiteral("Bar"), true}, {2, QStringLiteral("Terrasse"), false}}, {}, {},
                 &fenetre);
    EXPECT_EQ(t.boutonAjouter(), nullptr);
    for (auto* b : enfants<QAbstractButton>(&t, "modifier")) EXPECT_FALSE(b->isEnabled());
    for (auto* i : enfants<Interrupteur>(&t, "actif")) EXPECT_FALSE(i->isEnabled());

    droits({9, 905, 917, 918});
    CaissesTab t2(&session, {{1, QStringLiteral("Bar"), true}}, {}, {}, &fenetre);
    ASSERT_NE(t2.boutonAjouter(), nullptr);
    for (auto* b : enfants<QAbstractButton>(&t2, "modifier")) EXPECT_TRUE(b->isEnabled());
}

TEST_F(OngletsParametres, NouvelleCaisseNumeroteeSelonLaListe) {
    droits({9, 905, 917});
    QList<Caisse> enregistrees;
    auto sauver = [&](const Caisse& c, CaissesTab::FiniSauver fini) {
        enregistrees << c;
        fini(true, QString());
    };
    CaissesTab vide(&session, {}, sauver, {}, &fenetre);
    EXPECT_EQ(enfants<QLabel>(&vide, "aucuneCaisse").size(), 1);
    vide.creerCaisse();
    // Whatever the names, the number follows the count of the list.
    CaissesTab deux(&session, {{4, QStringLiteral("Caisse 3"), true}, {5, QStringLiteral("Bar"), true}}, sauver, {},
                    &fenetre);
    deux.creerCaisse();
    ASSERT_EQ(enregistrees.size(), 2);
    EXPECT_EQ(enregistrees[0].nom, QStringLiteral("Caisse 1"));
    EXPECT_EQ(enregistrees[1].nom, QStringLiteral("Caisse 3"));
    EXPECT_EQ(enregistrees[1].id, 0);
    EXPECT_TRUE(enregistrees[1].actif);
    EXPECT_EQ(BarreMessage::courante(&fenetre)->texte(), QStringLiteral("Caisse créée"));
}

TEST_F(OngletsParametres, InterrupteurDeCaisseRevientSiLEcritureEchoue) {
    droits({9, 905, 918});
    CaissesTab t(
        &session, {{1, QStringLiteral("Bar"), true}}, {}, [](qint64, bool, CaissesTab::Fini fini) { fini(false); },
        &fenetre);
    Interrupteur* i = enfants<Interrupteur>(&t, "actif").first();
    i->click();
    EXPECT_TRUE(i->isChecked());
    EXPECT_TRUE(t.caisses().first().actif);
    EXPECT_EQ(BarreMessage::courante(&fenetre)->texte(), QStringLiteral("Erreur lors de l'enregistrement"));
}

struct CasDroitsUtilisateurs {
    const char* nom;
    QList<int> droits;
    bool ajouter, modifier, supprimerGerant;
};

class DroitsUtilisateurs : public OngletsParametres, public ::testing::WithParamInterface<CasDroitsUtilisateurs> {};

TEST_P(DroitsUtilisateurs, BoutonsSelonLesSousDroits) {
    const CasDroitsUtilisateurs& c = GetParam();
    droits(c.droits);
    QList<Utilisateur> comptes{compte(1, QStringLiteral("Chef"), RoleUtilisateur::admin, true),
                               compte(2, QStringLiteral("Yao"), RoleUtilisateur::gerant, true)};
    const QList<Caisse> caisses;
    UtilisateursTab t(&session, &comptes, &caisses, {}, &fenetre, Horloge::systeme());
    EXPECT_EQ(t.boutonAjouter() != nullptr, c.ajouter);
    EXPECT_EQ(t.boutonConvertir() != nullptr, c.ajouter);
    for (auto* carte : t.findChildren<CarteCompte*>()) {
        EXPECT_EQ(carte->boutonModifier()->isEnabled(), c.modifier);
        EXPECT_EQ(carte->interrupteur()->isEnabled(), c.modifier);
        if (carte->compteId() == 1) {
            // An administrator's account is never deleted from here.
            EXPECT_FALSE(carte->boutonSupprimer()->isEnabled());
            EXPECT_EQ(carte->boutonSupprimer()->toolTip(), QStringLiteral("Impossible de supprimer un admin"));
        } else {
            EXPECT_EQ(carte->boutonSupprimer()->isEnabled(), c.supprimerGerant);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, DroitsUtilisateurs,
                         ::testing::Values(CasDroitsUtilisateurs{"ConsulterSeulement", {9, 903}, false, false, false},
                                           CasDroitsUtilisateurs{"Nouvel", {9, 903, 914}, true, false, false},
                                           CasDroitsUtilisateurs{"Modifier", {9, 903, 915}, false, true, false},
                                           CasDroitsUtilisateurs{"Supprimer", {9, 903, 916}, false, false, true},
                                           CasDroitsUtilisateurs{"Tous", {9, 903, 914, 915, 916}, true, true, true}),
                         [](const auto& i) { return std::string(i.param.nom); });

TEST_F(OngletsParametres, CompteursEtPermissionsDesUtilisateurs) {
    droits({9, 903});
    QList<int> vingtDeux;
    for (int i = 0; i < 22; ++i) vingtDeux << 1000 + i;
    QList<Utilisateur> comptes{compte(1, QStringLiteral("Awa"), RoleUtilisateur::caissier, false, {101})};
    const QList<Caisse> caisses;
    {
        UtilisateursTab t(&session, &comptes, &caisses, {}, &fenetre, Horloge::systeme());
        EXPECT_EQ(t.total()->texte(), QStringLiteral("1 utilisateur"));
        EXPECT_EQ(t.actifs()->texte(), QStringLiteral("0 actif"));
        EXPECT_EQ(t.admins()->texte(), QStringLiteral("0 admin"));
        EXPECT_EQ(t.findChild<QLabel*>(QStringLiteral("nombrePermissions"))->text(), QStringLiteral("1 permission"));
    }
    comptes = {compte(1, QStringLiteral("Chef"), RoleUtilisateur::admin, true, vingtDeux),
               compte(2, QStringLiteral("Sous-chef"), RoleUtilisateur::admin, true),
               compte(3, QStringLiteral("Awa"), RoleUtilisateur::caissier, true)};
    UtilisateursTab t(&session, &comptes, &caisses, {}, &fenetre, Horloge::systeme());
    EXPECT_EQ(t.admins()->texte(), QStringLiteral("2 admins"));
    const auto nombres = t.findChildren<QLabel*>(QStringLiteral("nombrePermissions"));
    ASSERT_EQ(nombres.size(), 1);  // empty lists show no count
    EXPECT_EQ(nombres.first()->text(), QStringLiteral("22 permissions"));
    // The counters cover the whole list, not the search result.
    t.recherche()->setText(QStringLiteral("awa"));
    EXPECT_EQ(t.findChildren<CarteCompte*>().size(), 1);
    EXPECT_EQ(t.total()->texte(), QStringLiteral("3 utilisateurs"));
    t.recherche()->setText(QStringLiteral("personne"));
    EXPECT_EQ(t.findChildren<QLabel*>(QStringLiteral("aucunUtilisateur")).size(), 1);
}

TEST_F(OngletsParametres, DerniereConnexionAvecPointOuHistorique) {
    droits({9, 903});
    const QDateTime maintenant(QDate(2026, 3, 9), QTime(15, 0));
    const HorlogeFixe horloge(maintenant);
    QList<Utilisateur> comptes{compte(1, QStringLiteral("Awa"), RoleUtilisateur::caissier, true),
                               compte(2, QStringLiteral("Ali"), RoleUtilisateur::caissier, true)};
    comptes[0].derniereConnexion = maintenant.addSecs(-90);
    const QList<Caisse> caisses;
    UtilisateursTab t(&session, &comptes, &caisses, {}, &fenetre, horloge);
    const auto libelles = t.findChildren<QLabel*>(QStringLiteral("connexion"));
    ASSERT_EQ(libelles.size(), 2);
    EXPECT_EQ(libelles[0]->text(), QStringLiteral("En ligne"));
    EXPECT_EQ(libelles[1]->text(), QStringLiteral("Jamais connecté"));
    EXPECT_EQ(t.findChildren<QWidget*>(QStringLiteral("pointEnLigne")).size(), 1);
    EXPECT_EQ(t.findChildren<QWidget*>(QStringLiteral("iconeHistorique")).size(), 1);
}

TEST_F(OngletsParametres, ServeursSansDroit910) {
    QList<Utilisateur> serveurs{compte(1, QStringLiteral("Ibrahim"), RoleUtilisateur::serveur, false)};
    droits({9, 903});
    {
        ServeursTab t(&session, &serveurs, {}, {}, {}, &fenetre);
        EXPECT_EQ(t.boutonAjouter(), nullptr);
        CarteCompte* carte = t.findChild<CarteCompte*>();
        EXPECT_FALSE(carte->boutonModifier()->isEnabled());
        EXPECT_FALSE(carte->boutonSupprimer()->isEnabled());
        EXPECT_FALSE(carte->interrupteur()->isEnabled());
        EXPECT_EQ(t.total()->texte(), QStringLiteral("1 serveur"));
        EXPECT_EQ(t.actifs()->texte(), QStringLiteral("0 actif"));
    }
    droits({9, 910});
    serveurs << compte(2, QStringLiteral("Awa"), RoleUtilisateur::serveur, true);
    ServeursTab t(&session, &serveurs, {}, {}, {}, &fenetre);
    ASSERT_NE(t.boutonAjouter(), nullptr);
    EXPECT_TRUE(t.findChild<CarteCompte*>()->boutonSupprimer()->isEnabled());
    EXPECT_EQ(t.total()->texte(), QStringLiteral("2 serveurs"));
    EXPECT_EQ(t.actifs()->texte(), QStringLiteral("1 actif"));
}

struct CasOngletsBoutique {
    const char* nom;
    QList<int> droits;
    QStringList cles;
};

class OngletsBoutique : public OngletsParametres, public ::testing::WithParamInterface<CasOngletsBoutique> {};

TEST_P(OngletsBoutique, SelonLesSousDroits) {
    droits(GetParam().droits);
    BoutiqueTab::Operations ops;
    ops.getBanques = [](auto fini) { fini(lues<Banque>({})); };
    ops.getComptes = [](auto fini) { fini(lues<CompteBancaire>({})); };
    FauxDialogues dialogues;
    BoutiqueTab t(&session, ConfigCave::_configVide(), ops, dialogues, &fenetre);
    EXPECT_EQ(t.clesVisibles(), GetParam().cles);
    if (GetParam().cles.isEmpty()) {
        EXPECT_EQ(t.onglets(), nullptr);
        EXPECT_EQ(t.findChild<QLabel*>(QStringLiteral("accesRestreint"))->text(), QStringLiteral("Accès restreint"));
        return;
    }
    ASSERT_EQ(t.onglets()->nombre(), GetParam().cles.size());
    if (GetParam().cles == QStringList{QStringLiteral("comptes")}) {
        EXPECT_EQ(t.onglets()->libelle(0), QStringLiteral("Comptes Bancaires"));
        // No bank: no count badge, and the header counts "0 banques".
        EXPECT_EQ(t.onglets()->badge(0), 0);
        EXPECT_EQ(t.banques()->entete()->text(), QStringLiteral("0 banques"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, OngletsBoutique,
    ::testing::Values(CasOngletsBoutique{"Aucun", {9, 901}, {}},
                      CasOngletsBoutique{"ComptesSeulement", {9, 901, 930}, {QStringLiteral("comptes")}},
                      CasOngletsBoutique{"InformationsSeulement", {9, 901, 929}, {QStringLiteral("infos")}},
                      CasOngletsBoutique{
                          "Les deux", {9, 901, 929, 930}, {QStringLiteral("infos"), QStringLiteral("comptes")}}),
    [](const auto& i) {
        std::string n(i.param.nom);
        std::erase(n, ' ');
        return n;
    });

TEST_F(OngletsParametres, TextesDeSuppressionDesBanques) {
    droits({9, 901, 930});
    EditeurBanques::Operations ops;
    ops.getBanques = [](auto fini) {
        fini(lues<Banque>({{1, QStringLiteral("Ecobank"), true}, {2, QStringLiteral("BOA"), true}}));
    };
    ops.getComptes = [](auto fini) {
        fini(lues<CompteBancaire>({{1, 1, QStringLiteral("Courant"), QStringLiteral("CI012345678"), true},
                                   {2, 1, QStringLiteral("Épargne"), QString(), true}}));
    };
    EditeurBanques e(ops, &fenetre);
    e.chargerBanques();
    EXPECT_EQ(e.entete()->text(), QStringLiteral("2 banques"));
    EXPECT_EQ(
        e.texteSuppressionBanque(1),
        QStringLiteral(
            "Cette banque a 2 compte(s) associé(s) qui seront aussi supprimés.\n\nCette action est irréversible."));
    EXPECT_EQ(e.texteSuppressionBanque(2), QStringLiteral("Cette action est irréversible."));
    EXPECT_EQ(EditeurBanques::texteSuppressionCompte(e.comptes()[0]),
              QStringLiteral("Courant — CI012345678\n\nCette action est irréversible."));
    EXPECT_EQ(EditeurBanques::texteSuppressionCompte(e.comptes()[1]),
              QStringLiteral("Épargne\n\nCette action est irréversible."));
    QStringList badges;
    for (auto* l : e.findChildren<QLabel*>(QStringLiteral("badgeComptes"))) badges << l->text();
    EXPECT_EQ(badges, (QStringList{QStringLiteral("2 comptes"), QStringLiteral("0 comptes")}));
    // An expanded bank without accounts shows the italic line; the set survives a reload.
    e.basculer(2);
    e.chargerBanques();
    EXPECT_TRUE(e.deplies().contains(2));
    EXPECT_EQ(e.findChildren<QLabel*>(QStringLiteral("aucunCompte")).size(), 1);
}

// A dialog opens with the keyboard in its first field (the bank dialog makes its buttons before its
// fields), tabs from the fields down, and does not move when an error line appears in it.
TEST_F(OngletsParametres, LesDialoguesSOuvrentSurLeurPremierChampEtNeBougentPas) {
    droits({9, 901, 930});
    EditeurBanques::Operations ops;
    ops.getBanques = [](auto fini) { fini(lues<Banque>({{1, QStringLiteral("Ecobank"), true}})); };
    ops.getComptes = [](auto fini) { fini(lues<CompteBancaire>({})); };
    EditeurBanques e(ops, &fenetre);
    e.chargerBanques();
    e.showBanqueDialog();
    DialogueSuperpose* d = DialogueSuperpose::ouverts(&fenetre).value(0);
    ASSERT_TRUE(d);
    auto* nom = d->findChild<ChampTexte*>(QStringLiteral("nom"));
    ASSERT_TRUE(nom);
    EXPECT_EQ(fenetre.focusWidget(), nom->edit());
    EXPECT_EQ(nom->edit()->maxLength(), 150);
    const int haut = d->carte()->y();
    nom->definirErreur(QStringLiteral("Champ requis"));
    testsupport::attendreRepos();
    EXPECT_EQ(d->carte()->y(), haut);
    for (const bool sombre : {false, true}) {
        const testsupport::ThemeApplique theme(sombre);
        testsupport::attendreRepos();
        testsupport::capturer(fenetre, QStringLiteral("banque_%1").arg(sombre ? "sombre" : "clair"));
    }
    d->fermer(0);

    e.showCompteDialog(1);
    d = DialogueSuperpose::ouverts(&fenetre).value(0);
    ASSERT_TRUE(d);
    auto* intitule = d->findChild<ChampTexte*>(QStringLiteral("intitule"));
    ASSERT_TRUE(intitule);
    EXPECT_EQ(fenetre.focusWidget(), intitule->edit());
    d->fermer(0);
}

// ---------------------------------------------------------------- user editor

struct Editeur {
    QList<std::pair<Utilisateur, std::optional<QString>>> envois;
    bool reponse = true;
    UtilisateurDialog* ouvrir(QWidget* fenetre, std::optional<Utilisateur> u, QList<Caisse> caisses = {}) {
        auto* d = new UtilisateurDialog(
            fenetre, std::move(u), std::move(caisses),
            [this](const Utilisateur& x, const std::optional<QString>& m, UtilisateurDialog::Fini f) {
                envois.append({x, m});
                f(reponse);
            });
        d->ouvrir();
        return d;
    }
};

TEST_F(OngletsParametres, EditeurListeVideMontreLePresetDuRole) {
    Editeur e;
    auto* d = e.ouvrir(&fenetre, compte(5, QStringLiteral("Awa"), RoleUtilisateur::comptable, true));
    EXPECT_EQ(d->permissions(), permissions::permissionsDefautRole(RoleUtilisateur::comptable));
    EXPECT_TRUE(d->deplies().contains(1));
    EXPECT_FALSE(d->deplies().contains(8));
    EXPECT_FALSE(d->listeCaisses()->isVisibleTo(d));
    // A manager's preset replaces custom rights; module 9 and the cancellations go.
    d->choisirRole(RoleUtilisateur::gerant);
    EXPECT_EQ(d->permissions().size(), 80);
    EXPECT_EQ(d->boite()->caseModule(9)->checkState(), Qt::Unchecked);
    EXPECT_EQ(d->boite()->caseModule(1)->checkState(), Qt::PartiallyChecked);
    EXPECT_FALSE(d->boite()->caseSousDroit(116)->isChecked());
    EXPECT_EQ(d->boite()->lienTout()->text(), QStringLiteral("Tout cocher"));
    d->boite()->lienTout()->click();
    EXPECT_EQ(d->permissions(), permissions::listeComplete());
    EXPECT_EQ(d->boite()->lienTout()->text(), QStringLiteral("Tout décocher"));
    d->boite()->lienTout()->click();
    EXPECT_TRUE(d->permissions().isEmpty());
    EXPECT_TRUE(d->deplies().isEmpty());
    d->boutonValider()->click();
    ASSERT_EQ(e.envois.size(), 1);
    EXPECT_TRUE(e.envois[0].first.permissions.isEmpty());
    EXPECT_EQ(e.envois[0].second, std::nullopt);  // empty password: the stored one stays
}

TEST_F(OngletsParametres, EditeurCasesDeSousDroits) {
    Editeur e;
    Utilisateur u = compte(5, QStringLiteral("Awa"), RoleUtilisateur::gerant, true, {103, 1204});
    auto* d = e.ouvrir(&fenetre, u);
    d->boite()->caseSousDroit(915)->click();
    EXPECT_EQ(d->permissions(), (QList<int>{103, 1204, 915, 903, 9}));
    EXPECT_EQ(d->boite()->caseModule(9)->checkState(), Qt::PartiallyChecked);
    // A list of 109 entries reads as full even when it holds codes outside the catalogue.
    d->boite()->caseModule(8)->click();
    EXPECT_EQ(d->boite()->caseModule(8)->checkState(), Qt::Checked);
    EXPECT_FALSE(d->boite()->estDeplie(8));
    d->boite()->basculerDeplie(8);
    EXPECT_FALSE(d->boite()->estDeplie(8));
    // A module's sub-rights open and close (over 200 ms).
    QCheckBox* stock = d->boite()->caseSousDroit(1001);
    EXPECT_FALSE(stock->isVisibleTo(d->boite()));
    d->boite()->basculerDeplie(10);
    EXPECT_TRUE(testsupport::attendre([&] { return stock->isVisibleTo(d->boite()); }, 1000));
    d->boite()->basculerDeplie(10);
    EXPECT_TRUE(testsupport::attendre([&] { return !stock->isVisibleTo(d->boite()); }, 1000));
}

TEST_F(OngletsParametres, EditeurChampsEtCaisse) {
    Editeur e;
    auto* d =
        e.ouvrir(&fenetre, std::nullopt, {{1, QStringLiteral("Bar"), true}, {2, QStringLiteral("Vieille"), false}});
    EXPECT_EQ(d->titre(), QStringLiteral("Nouvel utilisateur"));
    EXPECT_EQ(d->role(), RoleUtilisateur::caissier);
    EXPECT_EQ(d->listeCaisses()->liste()->count(), 1);  // inactive registers are not offered
    d->nom()->edit()->setText(QStringLiteral("  alpha   beta GAMMA "));
    QFocusEvent sortie(QEvent::FocusOut);
    QCoreApplication::sendEvent(d->nom()->edit(), &sortie);
    EXPECT_EQ(d->nom()->texte(), QStringLiteral("ALPHA Beta Gamma"));
    EXPECT_EQ(d->login()->texte(), QStringLiteral("Gamma"));
    // A name corrected later leaves an identifier already there as it is.
    d->nom()->edit()->setText(QStringLiteral("alpha beta delta"));
    QCoreApplication::sendEvent(d->nom()->edit(), &sortie);
    EXPECT_EQ(d->nom()->texte(), QStringLiteral("ALPHA Beta Delta"));
    EXPECT_EQ(d->login()->texte(), QStringLiteral("Gamma"));
    d->nom()->edit()->setText(QStringLiteral("ALPHA Beta Gamma"));
    d->login()->edit()->setText(QStringLiteral("ab"));
    d->motDePasse()->edit()->setText(QStringLiteral("abc"));
    d->boutonValider()->click();
    EXPECT_EQ(d->login()->erreur(), QStringLiteral("3 caractères minimum"));
    EXPECT_EQ(d->motDePasse()->erreur(), QStringLiteral("6 caractères minimum"));
    EXPECT_EQ(d->listeCaisses()->erreur(), QStringLiteral("Caisse requise pour un caissier"));
    EXPECT_TRUE(e.envois.isEmpty());
    // A register chosen, then another role: the account is saved without register.
    d->choisirCaisse(1);
    d->choisirRole(RoleUtilisateur::comptable);
    EXPECT_FALSE(d->listeCaisses()->isVisibleTo(d));
    d->login()->edit()->setText(QStringLiteral("gamma"));
    d->motDePasse()->edit()->clear();
    d->boutonValider()->click();
    ASSERT_EQ(e.envois.size(), 1);
    EXPECT_EQ(e.envois[0].first.caisseId, std::nullopt);
    EXPECT_EQ(e.envois[0].first.nom, QStringLiteral("ALPHA Beta Gamma"));
    EXPECT_EQ(e.envois[0].first.prenom, QString());
}

// "Awa Kone" suggests "Kone"; what the user then types in the identifier replaces the suggestion
// (never "Koneawa"), and an edited suggestion is kept as edited. Both editors share the rule.
TEST_F(OngletsParametres, UnIdentifiantTapeRemplaceLaSuggestion) {
    struct Cas {
        const char* nom;
        std::function<void(QLineEdit*)> taper;
        const char* attendu;
    };
    const QList<Cas> cas{
        {"lettres", [](QLineEdit* l) { QTest::keyClicks(l, QStringLiteral("awa")); }, "awa"},
        {"effacerPuisCompleter",
         [](QLineEdit* l) {
             QTest::keyClick(l, Qt::Key_Backspace);
             QTest::keyClicks(l, QStringLiteral("e2"));
         },
         "Kone2"},
        {"flechesSeulement", [](QLineEdit* l) { QTest::keyClick(l, Qt::Key_Left); }, "Kone"},
    };
    for (const Cas& c : cas) {
        Editeur e;
        auto* d = e.ouvrir(&fenetre, std::nullopt);
        fenetre.activateWindow();
        QTest::keyClicks(d->nom()->edit(), QStringLiteral("Awa Kone"));
        QFocusEvent sortie(QEvent::FocusOut);
        QCoreApplication::sendEvent(d->nom()->edit(), &sortie);
        EXPECT_EQ(d->nom()->texte(), QStringLiteral("AWA Kone")) << c.nom;
        ASSERT_EQ(d->login()->texte(), QStringLiteral("Kone")) << c.nom;
        d->login()->edit()->setFocus();
        d->login()->edit()->end(false);
        c.taper(d->login()->edit());
        EXPECT_EQ(d->login()->texte(), QString::fromLatin1(c.attendu)) << c.nom;
        d->fermer(0);
    }
}

// A refusal of the service reaches the editor in its own words; any other failure says the editor's.
TEST_F(OngletsParametres, UnRefusDitSaPhrase) {
    for (const QString& refus :
         {QStringLiteral("Vous ne pouvez pas donner ce rôle ou ces droits, ni changer les vôtres."), QString()}) {
        auto* d = new UtilisateurDialog(
            &fenetre, compte(5, QStringLiteral("Awa"), RoleUtilisateur::comptable, true), {},
            [refus](const Utilisateur&, const std::optional<QString>&, UtilisateurDialog::Fini f) {
                f({false, refus});
            });
        d->ouvrir();
        d->boutonValider()->click();
        BarreMessage* b = BarreMessage::courante(&fenetre);
        ASSERT_TRUE(b);
        EXPECT_EQ(b->texte(), refus.isEmpty() ? QStringLiteral("Erreur lors de l'enregistrement") : refus);
        EXPECT_FALSE(d->estFerme());
        EXPECT_TRUE(d->boutonValider()->isEnabled());
        d->fermer(0);
    }
}

// A one-account shop sells with its administrator: whoever may sell may be given a register, and only
// a cashier must have one.
TEST_F(OngletsParametres, EditeurCaissePourQuiconquePeutVendre) {
    Editeur e;
    const QList<Caisse> caisses{{1, QStringLiteral("Bar"), true}};
    auto* d = e.ouvrir(&fenetre, compte(1, QStringLiteral("Chef"), RoleUtilisateur::admin, true), caisses);
    EXPECT_TRUE(d->vend());
    ASSERT_TRUE(d->listeCaisses()->isVisibleTo(d));
    EXPECT_EQ(d->listeCaisses()->liste()->currentText(), QStringLiteral("Aucune"));
    d->choisirCaisse(1);
    d->boutonValider()->click();
    ASSERT_EQ(e.envois.size(), 1);
    EXPECT_EQ(e.envois[0].first.caisseId, std::optional<qint64>(1));
    EXPECT_TRUE(d->listeCaisses()->erreur().isEmpty());

    // An accountant does not sell by default; ticking the till's right offers the register.
    Editeur e2;
    auto* c = e2.ouvrir(&fenetre, compte(5, QStringLiteral("Awa"), RoleUtilisateur::comptable, true), caisses);
    EXPECT_FALSE(c->listeCaisses()->isVisibleTo(c));
    c->boite()->caseSousDroit(codeDroit(Droit::venteEncaisser))->click();
    EXPECT_TRUE(c->listeCaisses()->isVisibleTo(c));
    c->choisirCaisse(1);
    c->boutonValider()->click();
    ASSERT_EQ(e2.envois.size(), 1);
    EXPECT_EQ(e2.envois[0].first.caisseId, std::optional<qint64>(1));
    // A manager may go without one, back to "Aucune".
    Editeur e3;
    Utilisateur g = compte(6, QStringLiteral("Yao"), RoleUtilisateur::gerant, true);
    g.caisseId = 1;
    auto* m = e3.ouvrir(&fenetre, g, caisses);
    EXPECT_EQ(m->listeCaisses()->liste()->currentText(), QStringLiteral("Bar"));
    m->choisirCaisse(std::nullopt);
    m->boutonValider()->click();
    ASSERT_EQ(e3.envois.size(), 1);
    EXPECT_EQ(e3.envois[0].first.caisseId, std::nullopt);
}

// Before any register exists the editor says where to create one, instead of a bare refusal.
TEST_F(OngletsParametres, EditeurSansAucuneCaisseDitDEnCreerUne) {
    Editeur e;
    auto* d = e.ouvrir(&fenetre, std::nullopt);
    const QString attendu =
        QStringLiteral("Aucune caisse n'existe encore : créez-en une d'abord dans « Caisse de vente ».");
    EXPECT_EQ(d->role(), RoleUtilisateur::caissier);
    EXPECT_EQ(d->listeCaisses()->erreur(), attendu);
    EXPECT_EQ(d->nom()->edit()->maxLength(), 100);
    EXPECT_EQ(d->login()->edit()->maxLength(), 100);
    EXPECT_EQ(fenetre.focusWidget(), d->nom()->edit());
    d->choisirRole(RoleUtilisateur::gerant);
    EXPECT_TRUE(d->listeCaisses()->erreur().isEmpty());
    d->choisirRole(RoleUtilisateur::caissier);
    EXPECT_EQ(d->listeCaisses()->erreur(), attendu);
    d->fermer(0);
}

TEST_F(OngletsParametres, EditeurResteOuvertQuandLEnregistrementEchoue) {
    Editeur e;
    e.reponse = false;
    QPointer<UtilisateurDialog> d =
        e.ouvrir(&fenetre, compte(5, QStringLiteral("Awa"), RoleUtilisateur::comptable, true));
    d->nom()->edit()->setText(QStringLiteral("Awa Diop"));
    d->boutonValider()->click();
    ASSERT_TRUE(d);
    EXPECT_FALSE(d->estFerme());
    EXPECT_FALSE(d->enregistrement());
    EXPECT_TRUE(d->boutonValider()->isEnabled());
    EXPECT_EQ(d->nom()->texte(), QStringLiteral("Awa Diop"));
    EXPECT_EQ(BarreMessage::courante(&fenetre)->texte(), QStringLiteral("Erreur lors de l'enregistrement"));
    e.reponse = true;
    d->boutonValider()->click();
    EXPECT_TRUE(!d || d->estFerme());
}

// ---------------------------------------------------------------- layout and save button

TEST_F(OngletsParametres, DeuxColonnesAPartirDe700) {
    auto* g = new QWidget;
    auto* dr = new QWidget;
    DeuxColonnes c(g, dr, 700, &fenetre);
    c.show();
    c.resize(699, 300);
    QCoreApplication::processEvents();
    EXPECT_FALSE(c.cote());
    c.resize(700, 300);
    QCoreApplication::processEvents();
    EXPECT_TRUE(c.cote());
    EXPECT_EQ(g->width(), dr->width());
}

TEST_F(OngletsParametres, BoutonSaveTroisEtats) {
    BoutonSave b(&fenetre);
    EXPECT_EQ(b.text(), QStringLiteral("Aucune modification"));
    EXPECT_FALSE(b.isEnabled());
    b.definirEtat(false, true);
    EXPECT_EQ(b.text(), QStringLiteral("Enregistrer les modifications"));
    EXPECT_TRUE(b.isEnabled());
    b.definirEtat(true, true);
    EXPECT_EQ(b.text(), QStringLiteral("Enregistrement…"));
    EXPECT_FALSE(b.isEnabled());
}

TEST(RoutesParametres, ChaquePageAvecSonSousDroit) {
    const QMap<int, QPair<const char*, int>> attendu{
        {0, {"BoutiqueScreen", 901}},        {1, {"JumelageScreen", 907}},    {2, {"ParametresVenteScreen", 902}},
        {3, {"ParametresStockScreen", 908}}, {4, {"EmballagesScreen", 909}},  {5, {"UtilisateursScreen", 903}},
        {6, {"ServeursScreen", 910}},        {7, {"CaisseVenteScreen", 905}}, {8, {"PeripheriquesScreen", 904}}};
    for (const Route& r : toutesLesRoutes()) {
        if (r.module != 9) continue;
        if (attendu.contains(r.tab)) {
            EXPECT_STREQ(r.ecran, attendu[r.tab].first);
            EXPECT_EQ(r.droit, attendu[r.tab].second);
            EXPECT_TRUE(bool(r.fabrique)) << r.ecran;
        } else {
            ADD_FAILURE() << "page inattendue : " << r.ecran;
        }
    }
}

}  // namespace
