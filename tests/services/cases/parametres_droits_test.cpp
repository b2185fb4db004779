// The settings writes, the waiters' presence and the products of the day check the signed-in user's
// right themselves: a user who holds every other right but that one is refused and nothing is
// written. Accounts: nobody raises an account above their own rights, changes their own role or
// rights, or gives the administrator role without being an administrator.

#include "comptes_fixture.h"
#include "services/auth/auth_service.h"
#include "services/commun/database_service.h"
#include "services/parametres/parametres_service.h"
#include "services/commun/session_absente.h"
#include "services/vente/vente_service.h"
#include "session_de_test.h"

#include <gtest/gtest.h>

#include <functional>
#include <string_view>

namespace parametres_droits_test {

using comptes_test::ComptesTest;

// The union of the rights removed by the cases below. A new case must add its right here as well:
// otherwise the session without a user would lack it too, and its refusal would no longer show
// that a signed-in user is required.
const QSet<int> kDroitsEcritures{101, 113, 902, 905, 908, 909, 917, 918, 929, 930};

// Ids of rows inserted before the refused write. Updates and deletions aim at rows that exist, so
// unchanged tables cannot be explained by a target that was not there.
struct Objets {
    qint64 caisse = 0;
    qint64 emballage = 0;
    qint64 banque = 0;
    qint64 compte = 0;
    qint64 code = 0;
};

// One write and the rights to take away for it. The write receives the session as a pointer
// because the test also runs it with no session at all.
struct CasDroitParametres {
    const char* nom;
    QSet<int> retires;  // the rights the user lacks
    // The write, which must throw its refusal.
    std::function<void(DatabaseService&, const SessionUtilisateur*, const Objets&)> refusee;
};
// Prints the case name in a GoogleTest failure in place of the raw bytes of the struct.
void PrintTo(const CasDroitParametres& c, std::ostream* os) { *os << c.nom; }

class DroitsParametres : public ComptesTest, public ::testing::WithParamInterface<CasDroitParametres> {
protected:
    // Joins MySQL's CHECKSUM TABLE of the eight tables into one string, so a changed, added or
    // deleted row in one of them makes two readings differ. A write to a table missing from this
    // list goes unnoticed: a new case that touches another table has to add it here.
    QString empreinte() {
        QStringList t;
        for (const char* table : {"boutiques", "caisses", "emballages", "banques", "comptes_bancaires",
                                  "codes_paiement_mobile", "serveurs_presence", "tarifs"})
            t << sql(QStringLiteral("CHECKSUM TABLE `%1`").arg(QLatin1String(table))).lignes.first().texte("Checksum");
        return t.join(u',');
    }
};

// ParametresService wants a session by reference; sessionOuAbsente turns a null pointer into a
// session object that stands for nobody, so the null case ends in a refusal and not in a null
// dereference.
ParametresService ps(DatabaseService& db, const SessionUtilisateur* s) {
    return ParametresService(db, sessionOuAbsente(s));
}

TEST_P(DroitsParametres, SansSonDroitRienNEstEcrit) {
    Objets o;
    // The rows are seeded through plain SQL, outside the service under test, and before the first
    // checksum, so they are part of the state that must stay the same.
    o.caisse = qint64(sql("INSERT INTO caisses (nom) VALUES ('Bar')").dernierId);
    o.emballage = qint64(sql("INSERT INTO emballages (nom) VALUES ('Casier 12')").dernierId);
    o.banque = qint64(sql("INSERT INTO banques (nom) VALUES ('Ecobank')").dernierId);
    o.compte = qint64(
        sql("INSERT INTO comptes_bancaires (banque_id, intitule) VALUES (:b, 'Courant')", {{"b", o.banque}}).dernierId);
    o.code = qint64(sql("INSERT INTO codes_paiement_mobile (libelle, code) VALUES ('Flooz', '*155#')").dernierId);
    // The product is already on the day's list. The case that defines an empty list would reset
    // disponible_jour if it got through, and the checksum would show it.
    sql("INSERT INTO tarifs (nom, actif, disponible_jour) VALUES ('Flag', 1, 1)");
    // A stored logo gives the deletion case something to remove; with an empty column, a deletion
    // that went through could leave the checksum as it was.
    sql("UPDATE boutiques SET logo_data = 'AAAA' WHERE id = 1");

    // The user keeps the other rights of the set, so the refusal must come from the missing one
    // and not from a generally weak account. For "emballage", for example, the session holds nine
    // of the ten rights and lacks 909.
    QSet<int> droits = kDroitsEcritures;
    droits.subtract(GetParam().retires);
    const SessionDeTest sansLeDroit(1, droits);
    const QString avant = empreinte();
    // The exception type matters: a database error would be another exception and fail the test,
    // even if nothing had been written.
    EXPECT_THROW(GetParam().refusee(db(), &sansLeDroit, o), DroitRefuseException);
    EXPECT_EQ(empreinte(), avant);

    // Nobody signed in, or no session at all: refused as well.
    const SessionDeTest personne(std::nullopt, kDroitsEcritures);
    EXPECT_THROW(GetParam().refusee(db(), &personne, o), DroitRefuseException);
    // The day's products case dereferences the session pointer to build VenteService, so it cannot
    // be run with nullptr. The string_view is needed because nom is a const char*, and comparing
    // it directly with a literal would compare addresses.
    if (std::string_view(GetParam().nom) != "produitsDuJour") {
        EXPECT_THROW(GetParam().refusee(db(), nullptr, o), DroitRefuseException);
    }
    EXPECT_EQ(empreinte(), avant);
}

// Starts from the stored configuration and changes four settings: the name, the discount, the
// default minimum stock and the single-cashier flag. The flag is inverted rather than set, so it
// differs from the stored value whatever that is. Since the stored configuration is read at each
// call, a second call inverts the flag as it stands by then.
ConfigCave autreConfig(DatabaseService& db) {
    ConfigCave c = ParametresLecture(db).getConfig().copyWith(
        {.nom = QStringLiteral("Autre"), .remiseActivee = true, .seuilStockMinimumDefaut = 9});
    c.caissierUniqueActif = !c.caissierUniqueActif;
    return c;
}

// The "config" case removes four rights at once because saving the configuration goes through as
// soon as one of them is held, each right opening its own columns. The other cases remove a single
// right. Registers use two: the same sauvegarderCaisse needs 917 when the id is 0, for a new
// register, and 918 when it names an existing one. Deletions need the same right as saving the
// same kind of object, as with 909 for packaging or 930 for banks and their accounts.
INSTANTIATE_TEST_SUITE_P(
    Ecritures, DroitsParametres,
    ::testing::Values(CasDroitParametres{"config",
                                         {929, 902, 908, 905},
                                         [](DatabaseService& db, const SessionUtilisateur* s, const Objets&) {
                                             ps(db, s).sauvegarderConfig(autreConfig(db));
                                         }},
                      CasDroitParametres{"uploadLogo",
                                         {929},
                                         [](DatabaseService& db, const SessionUtilisateur* s, const Objets&) {
                                             ps(db, s).uploadLogo("png");
                                         }},
                      CasDroitParametres{"supprimerLogo",
                                         {929},
                                         [](DatabaseService& db, const SessionUtilisateur* s, const Objets&) {
                                             ps(db, s).supprimerLogo();
                                         }},
                      CasDroitParametres{"nouvelleCaisse",
                                         {917},
                                         [](DatabaseService& db, const SessionUtilisateur* s, const Objets&) {
                                             ps(db, s).sauvegarderCaisse({0, QStringLiteral("Terrasse"), true});
                                         }},
                      CasDroitParametres{"modifierCaisse",
                                         {918},
                                         [](DatabaseService& db, const SessionUtilisateur* s, const Objets& o) {
                                             ps(db, s).sauvegarderCaisse({o.caisse, QStringLiteral("Jardin"), true});
                                         }},
                      CasDroitParametres{"activerCaisse",
                                         {918},
                                         [](DatabaseService& db, const SessionUtilisateur* s, const Objets& o) {
                                             ps(db, s).toggleActifCaisse(o.caisse, false);
                                         }},
                      CasDroitParametres{"emballage",
                                         {909},
                                         [](DatabaseService& db, const SessionUtilisateur* s, const Objets& o) {
                                             Emballage e;
                                             e.id = o.emballage;
                                             e.nom = QStringLiteral("Palette");
                                             ps(db, s).sauvegarderEmballage(e);
                                         }},
                      CasDroitParametres{"supprimerEmballage",
                                         {909},
                                         [](DatabaseService& db, const SessionUtilisateur* s, const Objets& o) {
                                             ps(db, s).supprimerEmballage(o.emballage);
                                         }},
                      CasDroitParametres{"banque",
                                         {930},
                                         [](DatabaseService& db, const SessionUtilisateur* s, const Objets&) {
                                             ps(db, s).sauvegarderBanque({0, QStringLiteral("Orabank"), true});
                                         }},
                      CasDroitParametres{"supprimerBanque",
                                         {930},
                                         [](DatabaseService& db, const SessionUtilisateur* s, const Objets& o) {
                                             ps(db, s).supprimerBanque(o.banque);
                                         }},
                      CasDroitParametres{"compteBancaire",
                                         {930},
                                         [](DatabaseService& db, const SessionUtilisateur* s, const Objets& o) {
                                             ps(db, s).sauvegarderCompteBancaire({o.compte, o.banque,
                                                                                  QStringLiteral("Épargne"),
                                                                                  QStringLiteral("TG9"), true});
                                         }},
                      CasDroitParametres{"supprimerCompteBancaire",
                                         {930},
                                         [](DatabaseService& db, const SessionUtilisateur* s, const Objets& o) {
                                             ps(db, s).supprimerCompteBancaire(o.compte);
                                         }},
                      CasDroitParametres{"codeMobile",
                                         {902},
                                         [](DatabaseService& db, const SessionUtilisateur* s, const Objets&) {
                                             ps(db, s).sauvegarderCodePaiementMobile({0, QStringLiteral("TMoney"),
                                                                                      QStringLiteral("*145#"),
                                                                                      QString(), true});
                                         }},
                      CasDroitParametres{"supprimerCodeMobile",
                                         {902},
                                         [](DatabaseService& db, const SessionUtilisateur* s, const Objets& o) {
                                             ps(db, s).supprimerCodePaiementMobile(o.code);
                                         }},
                      CasDroitParametres{"presence",
                                         {113},
                                         [](DatabaseService& db, const SessionUtilisateur* s, const Objets&) {
                                             ps(db, s).marquerPresence(7, QDate(2024, 3, 5), true, QString());
                                         }},
                      CasDroitParametres{"produitsDuJour",
                                         {101},
                                         [](DatabaseService& db, const SessionUtilisateur* s, const Objets&) {
                                             (void)VenteService(db, *s).definirProduitsDuJour({});
                                         }}),
    [](const auto& i) { return std::string(i.param.nom); });

// A page writes only the columns of the rights its user holds; the others keep their stored value.
TEST_F(ComptesTest, LaConfigurationNEcritQueLesColonnesDesDroitsDeLaPage) {
    // Taken before both saves, since each later reading is compared with the original state and
    // not with the previous save.
    const ConfigCave avant = ParametresLecture(db()).getConfig();
    const SessionDeTest stock(1, {908});
    // The object passed in has four changed settings but the user holds 908 alone. The save must
    // neither throw nor write everything: the stock threshold becomes 9 and the three other
    // settings keep their values.
    ASSERT_NO_THROW(ParametresService(db(), stock).sauvegarderConfig(autreConfig(db())));
    const ConfigCave apres = ParametresLecture(db()).getConfig();
    EXPECT_EQ(apres.nom, avant.nom);
    EXPECT_EQ(apres.remiseActivee, avant.remiseActivee);
    EXPECT_EQ(apres.caissierUniqueActif, avant.caissierUniqueActif);
    EXPECT_EQ(apres.seuilStockMinimumDefaut, 9);

    // The second page starts from what the first one left. The flag was not touched by the first
    // save, so inverting it now gives a value different from the original, while the name stays
    // out of reach of 905 too.
    const SessionDeTest caisses(1, {905});
    ASSERT_NO_THROW(ParametresService(db(), caisses).sauvegarderConfig(autreConfig(db())));
    EXPECT_NE(ParametresLecture(db()).getConfig().caissierUniqueActif, avant.caissierUniqueActif);
    EXPECT_EQ(ParametresLecture(db()).getConfig().nom, avant.nom);
}

// ---------------------------------------------------------------- the rule of account editors

// The account editor's full list, as it writes it out for an administrator whose stored list is empty:
// every module offered followed by its sub-rights (the sale module without 103, the data one without
// 1204).
QList<int> listeCompleteDeLEditeur() {
    QList<int> l;
    // Appends the module number, then each range with both ends included: plage(2, {{201, 214}})
    // adds 2 and 201 to 214, fifteen entries.
    const auto plage = [&l](int module, std::initializer_list<std::pair<int, int>> plages) {
        l << module;
        for (const auto& [de, a] : plages)
            for (int c = de; c <= a; ++c) l << c;
    };
    plage(1, {{101, 102}, {104, 119}});
    plage(2, {{201, 214}});
    // This module has no sub-rights, so its number alone enters the list.
    plage(8, {});
    plage(9, {{901, 905}, {907, 910}, {914, 918}, {923, 930}});
    plage(10, {{1001, 1014}});
    plage(11, {{1101, 1108}});
    // The hundreds of a sub-right do not always match its module: 15 goes with 1301 to 1320. The
    // module therefore has to be given explicitly and cannot be derived from the codes.
    plage(15, {{1301, 1320}});
    plage(12, {{1201, 1203}, {1205, 1206}});
    return l;
}

// A save of one account by one editor. The first two texts describe who is signed in, the cible
// fields what is stored beforehand, and the nouveau fields what the form sends.
struct CasCompte {
    const char* nom;
    QString editeurRole;
    QString editeurDroits;  // the editor's list (JSON)
    QString cibleRole;      // the edited account as stored; "" for a new account, "soi" for the editor
    // Read only when another, existing account is edited. For a new account or the editor's own,
    // nothing is created from it and its value has no effect.
    QString ciblePermissions;
    RoleUtilisateur nouveauRole;
    QList<int> nouvellesPermissions;
    bool accepte;
};
void PrintTo(const CasCompte& c, std::ostream* os) { *os << c.nom; }

class RegleDesEditeurs : public ComptesTest, public ::testing::WithParamInterface<CasCompte> {};

TEST_P(RegleDesEditeurs, UnEditeurNeDonnePasPlusQuIlNA) {
    const CasCompte& c = GetParam();
    AuthService auth(db());
    // Must come before the account is filled in, because the "soi" cases take the id and the login
    // from the signed-in session.
    connecterComme(auth, c.editeurRole, c.editeurDroits);
    Utilisateur u;
    u.nom = QStringLiteral("Agbeko");
    u.prenom = QStringLiteral("Kofi");
    u.login = QStringLiteral("kofi");
    u.role = c.nouveauRole;
    u.permissions = c.nouvellesPermissions;
    // A password goes with a new account only. For an existing one it is reset to nullopt, which
    // leaves the stored password alone, so the outcome depends on role and rights and not on the
    // rule about passwords.
    std::optional<QString> mdp = QStringLiteral("123456");
    if (c.cibleRole == u"soi") {
        // The id is dereferenced without a test, which relies on the sign-in above having
        // succeeded.
        u.id = *auth.userId();
        u.login = auth.login();
        mdp.reset();
    } else if (!c.cibleRole.isEmpty()) {
        // The target is stored directly by the fixture, without passing the rule under test, so it
        // can hold rights the editor lacks.
        u.id = creerCompte({.login = "kofi", .role = c.cibleRole, .permissions = c.ciblePermissions});
        mdp.reset();
    }
    // Reads role and rights together by login. For a new account there is no row before, so a
    // refused creation must read the same afterwards: still nothing. The name is left out, because
    // the cases are about role and rights.
    const auto lireCompte = [&] {
        return valeur("SELECT CONCAT(role, permissions) FROM utilisateurs WHERE login = :l", {{"l", u.login}});
    };
    const QString avant = lireCompte();
    // Refused by the rule or by the guard of the stored row (no row changed), never by the server.
    bool accepte = false;
    // The flag is set after the call, so an exception of whatever kind leaves it false. The broad
    // catch then sorts them: one that estRefus does not recognise fails the test even where a
    // refusal was expected.
    try {
        ParametresService(db(), auth).sauvegarderUtilisateur(u, mdp);
        accepte = true;
    } catch (const std::exception& e) {
        EXPECT_TRUE(estRefus(e)) << e.what();
    }
    EXPECT_EQ(accepte, c.accepte);
    if (!c.accepte) {
        EXPECT_EQ(lireCompte(), avant);
    }
}

// A manager with [9,914,915,1,101] lacks 116. Giving 116 to a new cashier, or adding it to
// [1,101], is refused, yet sending {1,116} for a cashier stored with [1,101,116] passes: a right
// already there is not being given. An empty list means the role's defaults, which here exceed the
// manager's rights. On one's own account even dropping 101 is refused. An administrator's stored
// [] equals the full list written out, while the same list without its first entry, 1, counts as a
// change.
INSTANTIATE_TEST_SUITE_P(
    Comptes, RegleDesEditeurs,
    ::testing::Values(
        CasCompte{"gerantDonneCeQuIlA",
                  "gerant",
                  "[9,914,915,1,101,102]",
                  "",
                  "[]",
                  RoleUtilisateur::caissier,
                  {1, 101},
                  true},
        CasCompte{"gerantNeDonnePasCeQuIlNAPas",
                  "gerant",
                  "[9,914,915,1,101]",
                  "",
                  "[]",
                  RoleUtilisateur::caissier,
                  {1, 101, 116},
                  false},
        CasCompte{"lesDroitsParDefautDuRoleComptent",
                  "gerant",
                  "[9,914,915,1,101]",
                  "",
                  "[]",
                  RoleUtilisateur::caissier,
                  {},
                  false},
        CasCompte{"garderUnDroitDejaDonne",
                  "gerant",
                  "[9,914,915,1,101]",
                  "caissier",
                  "[1,101,116]",
                  RoleUtilisateur::caissier,
                  {1, 116},
                  true},
        CasCompte{"ajouterUnDroitQuIlNAPas",
                  "gerant",
                  "[9,914,915,1,101]",
                  "caissier",
                  "[1,101]",
                  RoleUtilisateur::caissier,
                  {1, 101, 116},
                  false},
        CasCompte{"roleAdministrateurParUnGerant",
                  "gerant",
                  "[9,914,915,1,101]",
                  "",
                  "[]",
                  RoleUtilisateur::admin,
                  {1, 101},
                  false},
        CasCompte{"promouvoirAdministrateurParUnGerant",
                  "gerant",
                  "[9,914,915,1,101]",
                  "caissier",
                  "[1,101]",
                  RoleUtilisateur::admin,
                  {1, 101},
                  false},
        CasCompte{"unGerantNeModifiePasUnAdministrateur",
                  "gerant",
                  "[9,914,915,1,101]",
                  "admin",
                  "[1,101]",
                  RoleUtilisateur::admin,
                  {1, 101},
                  false},
        CasCompte{
            "roleAdministrateurParUnAdministrateur", "admin", "[]", "", "[]", RoleUtilisateur::admin, {1, 101}, true},
        CasCompte{"sonPropreRole",
                  "gerant",
                  "[9,914,915,1,101]",
                  "soi",
                  "",
                  RoleUtilisateur::caissier,
                  {9, 914, 915, 1, 101},
                  false},
        CasCompte{"sesPropresDroits",
                  "gerant",
                  "[9,914,915,1,101]",
                  "soi",
                  "",
                  RoleUtilisateur::gerant,
                  {9, 914, 915, 1},
                  false},
        CasCompte{"sonNomSeulement",
                  "gerant",
                  "[9,914,915,1,101]",
                  "soi",
                  "",
                  RoleUtilisateur::gerant,
                  {9, 914, 915, 1, 101},
                  true},
        CasCompte{"unAdministrateurNeChangePasSonRole", "admin", "[]", "soi", "", RoleUtilisateur::gerant, {}, false},
        // The owner saves his own account as the editor shows it: the empty list written out in full.
        CasCompte{"lAdministrateurEnregistreSonCompteTel", "admin", "[]", "soi", "", RoleUtilisateur::admin,
                  listeCompleteDeLEditeur(), true},
        CasCompte{"lAdministrateurNeRetirePasSesPropresDroits", "admin", "[]", "soi", "", RoleUtilisateur::admin,
                  listeCompleteDeLEditeur().mid(1), false}),
    [](const auto& i) { return std::string(i.param.nom); });

// Whoever sets an account's password or login can sign in as it: an editor does so only for an account
// whose every right is theirs too; the name alone any editor may change.
struct CasAcces {
    // One editor with fixed rights faces accounts that hold the same, fewer or more rights; change
    // picks the single thing the form alters.
    const char* nom;
    QString cibleRole;
    QString ciblePermissions;
    enum class Change { motDePasse, login, nom } change;
    bool accepte;
};
void PrintTo(const CasAcces& c, std::ostream* os) { *os << c.nom; }

class AccesDUnCompte : public ComptesTest, public ::testing::WithParamInterface<CasAcces> {};

TEST_P(AccesDUnCompte, SeulementSurDesDroitsQuOnA) {
    const CasAcces& c = GetParam();
    AuthService auth(db());
    connecterComme(auth, QStringLiteral("gerant"), QStringLiteral("[9,914,915,1,101,102]"));
    // The stored account comes from the fixture with login kofi; the form below repeats that login
    // unless the login is what changes.
    const qint64 id = creerCompte({.login = "kofi", .role = c.cibleRole, .permissions = c.ciblePermissions});
    Utilisateur u;
    u.id = id;
    u.nom = c.change == CasAcces::Change::nom ? QStringLiteral("Agbeko Kofi") : QStringLiteral("Mensah");
    u.prenom = c.change == CasAcces::Change::nom ? QString() : QStringLiteral("Ama");
    u.login = c.change == CasAcces::Change::login ? QStringLiteral("kofi2") : QStringLiteral("kofi");
    // Role and rights are sent back as stored, so no right is given or taken and the rule on
    // granting rights has nothing to object to. What remains under test is access to the account.
    u.role = roleDepuisTexte(c.cibleRole);
    u.permissions = Utilisateur::_parsePermissions(c.ciblePermissions);
    // nullopt means the password is not being changed, which is different from sending an empty
    // one.
    const std::optional<QString> mdp =
        c.change == CasAcces::Change::motDePasse ? std::optional<QString>(QStringLiteral("nouveau-1")) : std::nullopt;
    // Includes the stored password, so a password change shows up even though name and login stay
    // the same.
    const auto lire = [&] {
        return valeur("SELECT CONCAT_WS('/', nom, login, mot_de_passe) FROM utilisateurs WHERE id = :id", {{"id", id}});
    };
    const QString avant = lire();
    QString refus;
    bool accepte = false;
    try {
        ParametresService(db(), auth).sauvegarderUtilisateur(u, mdp);
        accepte = true;
    } catch (const DroitRefuseException& e) {
        refus = e.message();
    }
    EXPECT_EQ(accepte, c.accepte);
    if (c.accepte) {
        EXPECT_NE(lire(), avant);
    } else {
        // The full message is compared to make sure this rule refused, and not another one that
        // throws the same exception type.
        EXPECT_EQ(refus, QStringLiteral("Vous ne pouvez pas changer le mot de passe ni l'identifiant d'un compte qui a "
                                        "des droits que vous n'avez pas."));
        EXPECT_EQ(lire(), avant);
    }
}

// The editor has 1, 101 and 102 besides the account rights. An account with [1,101] is covered, so
// its password and login may change. One more right, 116, closes both but still lets the name
// through. A comptable stored with [] is not an account without rights: the defaults of the role
// apply and go beyond the editor's.
INSTANTIATE_TEST_SUITE_P(
    Comptes, AccesDUnCompte,
    ::testing::Values(
        CasAcces{"motDePasseDUnCompteQuOnCouvre", "caissier", "[1,101]", CasAcces::Change::motDePasse, true},
        CasAcces{"loginDUnCompteQuOnCouvre", "caissier", "[1,101]", CasAcces::Change::login, true},
        CasAcces{"motDePasseDUnCompteQuiAUnDroitDePlus", "caissier", "[1,101,116]", CasAcces::Change::motDePasse,
                 false},
        CasAcces{"loginDUnCompteQuiAUnDroitDePlus", "caissier", "[1,101,116]", CasAcces::Change::login, false},
        CasAcces{"nomDUnCompteQuiAUnDroitDePlus", "caissier", "[1,101,116]", CasAcces::Change::nom, true},
        // The role's defaults count as the account's rights.
        CasAcces{"motDePasseDUnComptableParDefaut", "comptable", "[]", CasAcces::Change::motDePasse, false}),
    [](const auto& i) { return std::string(i.param.nom); });

// Deactivating or deleting an account takes it from its owner: the rule of its password holds, an
// editor does so only for an account whose every right is theirs too.
struct CasRetrait {
    const char* nom;
    QString cibleRole;
    QString ciblePermissions;
    // Both ways of taking an account from its owner go through the same test; they differ in the
    // call, the expected row and the refusal text.
    enum class Action { desactiver, supprimer } action;
    bool accepte;
};
void PrintTo(const CasRetrait& c, std::ostream* os) { *os << c.nom; }

class RetraitDUnCompte : public ComptesTest, public ::testing::WithParamInterface<CasRetrait> {};

TEST_P(RetraitDUnCompte, SeulementSurDesDroitsQuOnA) {
    const CasRetrait& c = GetParam();
    AuthService auth(db());
    // The editor's list has 916 on top of the rights used for the password cases, so that the
    // refusals below come from comparing rights with the target account.
    connecterComme(auth, QStringLiteral("gerant"), QStringLiteral("[9,914,915,916,1,101,102]"));
    const qint64 id = creerCompte({.login = "kofi", .role = c.cibleRole, .permissions = c.ciblePermissions});
    // Gives kofi/1 for an active account and kofi/0 for a deactivated one. After a deletion no row
    // matches and the result is empty, so one reading serves both actions.
    const auto lire = [&] {
        return valeur("SELECT CONCAT_WS('/', login, actif) FROM utilisateurs WHERE id = :id", {{"id", id}});
    };
    const QString avant = lire();
    QString refus;
    bool accepte = false;
    try {
        const ParametresService service(db(), auth);
        if (c.action == CasRetrait::Action::desactiver)
            service.toggleActifUtilisateur(id, false);
        else
            service.supprimerUtilisateur(id);
        accepte = true;
    } catch (const DroitRefuseException& e) {
        refus = e.message();
    }
    EXPECT_EQ(accepte, c.accepte) << refus.toStdString();
    if (c.accepte) {
        // An accepted call must also have had its effect: kofi/0 for the deactivation, an empty
        // reading for the deletion.
        EXPECT_EQ(lire(), c.action == CasRetrait::Action::desactiver ? QStringLiteral("kofi/0") : QString());
        return;
    }
    // Each action has its own wording, so the comparison also shows that the refusal belongs to
    // the action that was asked for.
    EXPECT_EQ(refus,
              c.action == CasRetrait::Action::desactiver
                  ? QStringLiteral("Vous ne pouvez pas désactiver un compte qui a des droits que vous n'avez pas.")
                  : QStringLiteral("Vous ne pouvez pas supprimer un compte qui a des droits que vous n'avez pas."));
    EXPECT_EQ(lire(), avant);
}

// Each account is tried with both actions. [1,101] lies within the editor's rights and passes;
// [1,101,116] fails on 116 alone.
INSTANTIATE_TEST_SUITE_P(
    Comptes, RetraitDUnCompte,
    ::testing::Values(
        CasRetrait{"desactiverUnCompteQuOnCouvre", "caissier", "[1,101]", CasRetrait::Action::desactiver, true},
        CasRetrait{"supprimerUnCompteQuOnCouvre", "caissier", "[1,101]", CasRetrait::Action::supprimer, true},
        CasRetrait{"desactiverUnCompteQuiAUnDroitDePlus", "caissier", "[1,101,116]", CasRetrait::Action::desactiver,
                   false},
        CasRetrait{"supprimerUnCompteQuiAUnDroitDePlus", "caissier", "[1,101,116]", CasRetrait::Action::supprimer,
                   false},
        // The role's defaults count as the account's rights.
        CasRetrait{"desactiverUnComptableParDefaut", "comptable", "[]", CasRetrait::Action::desactiver, false},
        CasRetrait{"supprimerUnComptableParDefaut", "comptable", "[]", CasRetrait::Action::supprimer, false}),
    [](const auto& i) { return std::string(i.param.nom); });

// Giving an account back its use hands it to nobody: a stronger account is reactivated.
TEST_F(ComptesTest, UnCompteDesactivePlusFortSeReactive) {
    AuthService auth(db());
    connecterComme(auth, QStringLiteral("gerant"), QStringLiteral("[9,914,915,1,101]"));
    // The account holds 116, which the editor lacks. Deactivating such an account is refused
    // above, so this passes only because the rule looks at the direction of the change.
    const qint64 id = creerCompte({.login = "kofi", .role = "caissier", .permissions = "[1,101,116]", .actif = false});
    EXPECT_NO_THROW(ParametresService(db(), auth).toggleActifUtilisateur(id, true));
    // Counts with actif = 1 to prove that the row was really written and the call did not just
    // return without an error.
    EXPECT_EQ(compter("utilisateurs", "id = :id AND actif = 1", {{"id", id}}), 1);
}

}  // namespace parametres_droits_test
