/*
 * Checks sign-in, lock-out, password changes, rights and the saved session of AuthService against
 * a test database and the preferences of the post. A sign-in reads the account, updates its
 * failure counter and saves a session, which a second AuthService object then loads as a restarted
 * program would. Loading takes the saved values as they are; verifierSession compares them with
 * the account and then confirms, refreshes or closes the session. The failure counter and the lock
 * are in the account's row, so several services on separate connections share them, which the
 * concurrent tests rely on.
 */
#include "services/auth/auth_service.h"

#include "comptes_fixture.h"
#include "platform/journal.h"
#include "services/commun/database_service.h"
#include "support/attente.h"

#include <QScopeGuard>

#include <atomic>
#include <barrier>
#include <map>
#include <memory>
#include <thread>
#include <vector>
#include <ostream>

namespace auth_service_test {

using comptes_test::Compte;
using comptes_test::ComptesTest;
using comptes_test::kInitial;

// Counts the notifications of a service, from whichever thread they come.
class Compteur {
public:
    // With a direct connection the slot runs in the thread that emits, so a signal sent from a
    // background check is counted at once, without waiting for an event loop.
    explicit Compteur(AuthService& a) {
        QObject::connect(
            &a, &AuthService::changed, &a, [this] { ++n_; }, Qt::DirectConnection);
    }
    int count() const { return n_; }
    bool isEmpty() const { return n_ == 0; }

private:
    // Atomic because the increment may come from another thread than the one reading the count.
    std::atomic<int> n_{0};
};

// The same text answers a wrong password, an unknown login, an inactive account and a missing
// shop, so the reply does not tell which one it was.
const QString kIncorrects = QStringLiteral("Identifiants incorrects");
const QString kVerrouillage = QStringLiteral("Trop de tentatives échouées — compte verrouillé 15 min.");
QString messageVerrou(int minutes) {
    return QStringLiteral("Compte temporairement verrouillé après plusieurs échecs — réessayez dans %1 min.")
        .arg(minutes);
}

class AuthConnexion : public ComptesTest {
protected:
    // Gives counter and lock as one text such as 3/libre. COALESCE is needed because CONCAT gives
    // NULL as soon as one part is NULL. The word verrou means that an end time is stored, not that
    // it is still ahead.
    QString etat(qint64 id) {
        return valeur(
            "SELECT CONCAT(COALESCE(tentatives_echouees, 'NULL'), '/', "
            "IF(verrouille_jusqu_a IS NULL, 'libre', 'verrou')) FROM utilisateurs WHERE id = :id",
            {{"id", id}});
    }
};

// ---------------------------------------------------------------- lock-out

TEST_F(AuthConnexion, QuatreEchecsPuisLeBonMotDePasseRemetLeCompteAZero) {
    const qint64 id = creerCompte({.login = "ama"});
    AuthService auth(db());
    for (int i = 1; i <= 4; ++i) {
        const ResultatAuth r = auth.connecter(QStringLiteral("ama"), QStringLiteral("faux"));
        EXPECT_FALSE(r.success);
        EXPECT_EQ(r.message, kIncorrects);
        // Each wrong attempt is written at once: 1/libre, 2/libre, up to 4/libre without a lock.
        EXPECT_EQ(etat(id), QStringLiteral("%1/libre").arg(i));
    }
    const ResultatAuth ok = auth.connecter(QStringLiteral("ama"), QStringLiteral("secret-42"));
    EXPECT_TRUE(ok.success) << ok.message.toStdString();
    // A successful sign-in clears the four failures, so they do not add up with later ones.
    EXPECT_EQ(etat(id), u"0/libre");
    EXPECT_EQ(auth.userId(), id);
}

TEST_F(AuthConnexion, LeCinquiemeEchecVerrouillePourQuinzeMinutes) {
    const qint64 id = creerCompte({.login = "ama"});
    AuthService auth(db());
    for (int i = 1; i <= 4; ++i) auth.connecter(QStringLiteral("ama"), QStringLiteral("faux"));
    const ResultatAuth cinquieme = auth.connecter(QStringLiteral("ama"), QStringLiteral("faux"));
    EXPECT_FALSE(cinquieme.success);
    EXPECT_EQ(cinquieme.message, kVerrouillage);
    // The counter goes back to 0 in the same step that sets the lock, so the failures that led to
    // the lock are not counted again after it.
    EXPECT_EQ(etat(id), u"0/verrou");
    const qint64 secondes =
        valeur("SELECT TIMESTAMPDIFF(SECOND, NOW(), verrouille_jusqu_a) FROM utilisateurs WHERE id = :id", {{"id", id}})
            .toLongLong();
    // The lock is 900 seconds long, and the margin of two allows for the time between its writing
    // and this reading.
    EXPECT_GE(secondes, 898);
    EXPECT_LE(secondes, 900);

    // During the lock even the right password is refused, and nothing is written.
    const ResultatAuth pendant = auth.connecter(QStringLiteral("ama"), QStringLiteral("secret-42"));
    EXPECT_FALSE(pendant.success);
    // Just under 900 seconds remain, that is 14 whole minutes, and one is added: 15.
    EXPECT_EQ(pendant.message, messageVerrou(15));
    EXPECT_EQ(etat(id), u"0/verrou");
    EXPECT_FALSE(auth.estAuthentifie());
}

TEST_F(AuthConnexion, LesEchecsDesAutresPostesComptent) {
    const qint64 id = creerCompte({.login = "ama"});
    // Four failures written straight into the row stand for attempts made elsewhere. One more
    // through this new service triggers the lock, which shows that the count is not kept in the
    // object.
    sql("UPDATE utilisateurs SET tentatives_echouees = 4 WHERE id = :id", {{"id", id}});
    AuthService auth(db());
    EXPECT_EQ(auth.connecter(QStringLiteral("ama"), QStringLiteral("faux")).message, kVerrouillage);
    // A NULL counter is treated as 0, so the next failure gives 1 and no lock.
    sql("UPDATE utilisateurs SET tentatives_echouees = NULL, verrouille_jusqu_a = NULL WHERE id = :id", {{"id", id}});
    EXPECT_EQ(auth.connecter(QStringLiteral("ama"), QStringLiteral("faux")).message, kIncorrects);
    EXPECT_EQ(etat(id), u"1/libre");
}

struct CasVerrou {
    const char* nom;
    int secondesRestantes;  // relative to the server's clock
    // Empty when the lock has run out and the sign-in must succeed.
    std::optional<int> minutesAnnoncees;
};
// GoogleTest finds this overload by its name and prints the case's label in place of the raw bytes
// of the struct.
void PrintTo(const CasVerrou& c, std::ostream* os) { *os << c.nom; }

class AuthVerrou : public AuthConnexion, public ::testing::WithParamInterface<CasVerrou> {};

TEST_P(AuthVerrou, MinutesEntieresRestantesPlusUne) {
    const qint64 id = creerCompte({.login = "ama"});
    // NOW(6) keeps the fraction of the second. Plain NOW() would start up to a second earlier, and
    // the case of 61 seconds has just one second to spare above the minute.
    sql("UPDATE utilisateurs SET verrouille_jusqu_a = NOW(6) + INTERVAL :s SECOND WHERE id = :id",
        {{"s", GetParam().secondesRestantes}, {"id", id}});
    AuthService auth(db());
    const ResultatAuth r = auth.connecter(QStringLiteral("ama"), QStringLiteral("secret-42"));
    if (GetParam().minutesAnnoncees) {
        EXPECT_FALSE(r.success);
        EXPECT_EQ(r.message, messageVerrou(*GetParam().minutesAnnoncees));
    } else {
        EXPECT_TRUE(r.success) << r.message.toStdString();
    }
}

// With 59 seconds no whole minute is left, so 0 + 1 is announced; 61 seconds give 1 + 1. The round
// values have lost a fraction by the time they are read: 900 gives 14 + 1 and 3600 gives 59 + 1.
// At −1 the lock is over and the right password opens the session.
INSTANTIATE_TEST_SUITE_P(Restes, AuthVerrou,
                         ::testing::Values(CasVerrou{"cinquanteNeufSecondes", 59, 1}, CasVerrou{"soixanteEtUne", 61, 2},
                                           CasVerrou{"quinzeMinutes", 900, 15}, CasVerrou{"uneHeure", 3600, 60},
                                           CasVerrou{"expire", -1, std::nullopt}),
                         [](const ::testing::TestParamInfo<CasVerrou>& i) { return std::string(i.param.nom); });

// Wrong attempts on one account from several posts at the same moment, each post with its own
// connection, end as the same attempts one after another: four refusals, one lock, then only the lock
// message, the counter back to 0 and one lock of 15 minutes. The sign-in and the password typed for
// another account at the till (a hand-over) count alike.
struct CasVerrouConcurrent {
    // Must be above 5: the first five attempts give the four refusals and the lock, and the
    // expected map also needs at least one answer from a post that finds the account locked.
    int postes;
    bool passation;  // verifierMotDePasseCompte instead of the sign-in
};
class AuthVerrouConcurrent : public AuthConnexion, public ::testing::WithParamInterface<CasVerrouConcurrent> {};

TEST_P(AuthVerrouConcurrent, CommeLesMemesTentativesLUneApresLAutre) {
    const int postes = GetParam().postes;
    const bool passation = GetParam().passation;
    const qint64 id = creerCompte({.login = "ama"});
    // The connections are opened here, before the threads start, so the race covers the attempts
    // and not the connecting.
    std::vector<std::unique_ptr<DatabaseService>> bases;
    for (int i = 0; i < postes; ++i) {
        bases.push_back(std::make_unique<DatabaseService>());
        bases.back()->init(testsupport::identifiantsTest().utilisateur);
        ASSERT_TRUE(bases.back()->estConnecte());
    }
    for (int tour = 0; tour < 5; ++tour) {
        // Every round starts from a clean account; the lock left by the round before would
        // otherwise refuse all the posts.
        sql("UPDATE utilisateurs SET tentatives_echouees = 0, verrouille_jusqu_a = NULL WHERE id = :id", {{"id", id}});
        // Each thread writes its own slot and the slots are read after the joins, so no mutex is
        // needed.
        std::vector<QString> reponses(postes);
        std::barrier depart(postes);
        std::vector<std::thread> fils;
        for (int i = 0; i < postes; ++i)
            fils.emplace_back([&, i] {
                AuthService auth(*bases[i]);
                depart.arrive_and_wait();
                // Both paths receive the same wrong password and must raise the same counter;
                // otherwise the till's password prompt would offer extra tries beyond those of the
                // sign-in.
                reponses[i] = passation ? auth.verifierMotDePasseCompte(id, QStringLiteral("faux")).message
                                        : auth.connecter(QStringLiteral("ama"), QStringLiteral("faux")).message;
            });
        for (auto& f : fils) f.join();

        std::map<QString, int> vues;
        for (const QString& r : reponses) ++vues[r];
        // The order of the posts is not known, so answers are counted by text: 6 posts give 4 + 1
        // + 1 and 10 posts give 4 + 1 + 5. A lost update of the counter would show up as more than
        // four plain refusals.
        const std::map<QString, int> attendues{{kIncorrects, 4}, {kVerrouillage, 1}, {messageVerrou(15), postes - 5}};
        QStringList lues;
        // Turns the counts into one readable line, shown when the comparison fails.
        for (const auto& [texte, n] : vues) lues << QStringLiteral("%1 × %2").arg(n).arg(texte);
        EXPECT_TRUE(vues == attendues) << "tour " << tour << ": " << lues.join(QStringLiteral(" | ")).toStdString();
        EXPECT_EQ(etat(id), u"0/verrou") << "tour " << tour;
        const qint64 secondes =
            valeur("SELECT TIMESTAMPDIFF(SECOND, NOW(), verrouille_jusqu_a) FROM utilisateurs WHERE id = :id",
                   {{"id", id}})
                .toLongLong();
        // The margin is wider than in the single-post test, since the posts may wait for each
        // other on the same account.
        EXPECT_GE(secondes, 895) << "tour " << tour;
        // The upper limit also shows that attempts arriving during the lock do not lengthen it.
        EXPECT_LE(secondes, 900) << "tour " << tour;
    }
}

INSTANTIATE_TEST_SUITE_P(Postes, AuthVerrouConcurrent,
                         ::testing::Values(CasVerrouConcurrent{6, false}, CasVerrouConcurrent{10, false},
                                           CasVerrouConcurrent{6, true}, CasVerrouConcurrent{10, true}),
                         [](const ::testing::TestParamInfo<CasVerrouConcurrent>& i) {
                             // Gives names such as 6Postes and 10PostesPassation, which keeps the
                             // two paths apart for the same number of posts.
                             return std::to_string(i.param.postes) + (i.param.passation ? "PostesPassation" : "Postes");
                         });

// ---------------------------------------------------------------- who may sign in

TEST_F(AuthConnexion, CompteInconnuInactifOuBoutiqueAbsente) {
    creerCompte({.login = "ancien", .actif = false});
    const qint64 actif = creerCompte({.login = "ama"});
    AuthService auth(db());
    EXPECT_EQ(auth.connecter(QStringLiteral("personne"), QStringLiteral("secret-42")).message, kIncorrects);
    EXPECT_EQ(auth.connecter(QStringLiteral("ancien"), QStringLiteral("secret-42")).message, kIncorrects);
    // Without a shop a valid account with the right password is refused as well, and the counter
    // stays at 0 because the password was not wrong.
    sql("DELETE FROM boutiques");
    EXPECT_EQ(auth.connecter(QStringLiteral("ama"), QStringLiteral("secret-42")).message, kIncorrects);
    EXPECT_EQ(etat(actif), u"0/libre");
    EXPECT_FALSE(auth.estAuthentifie());
}

TEST_F(AuthConnexion, LaSessionVientDuCompteDeSaCaisseEtDeLaBoutique) {
    sql("INSERT INTO caisses (id, nom, actif) VALUES (4, 'Terrasse', 1)");
    sql("UPDATE boutiques SET nom = 'Cave du Port' WHERE id = 1");
    // The list mixes kinds of entries on purpose: 1 is kept, the text "9" is read as 9, and −2 and
    // "x" are dropped, which leaves {1, 9}.
    const qint64 id =
        creerCompte({.login = "ama", .role = "gerant", .permissions = R"([1,"9",-2,"x"])", .caisseId = 4});
    AuthService auth(db());
    Compteur notifie(auth);
    // The typed login differs in case from the stored one and still finds the account; the session
    // then keeps it as typed.
    ASSERT_TRUE(auth.connecter(QStringLiteral("Ama"), QStringLiteral("secret-42")).success);
    // A single notification covers the whole sign-in, so a listener does not see a session half
    // filled.
    EXPECT_EQ(notifie.count(), 1);
    EXPECT_EQ(auth.userId(), id);
    EXPECT_EQ(auth.login(), u"Ama");  // as typed
    EXPECT_EQ(auth.role(), u"gerant");
    EXPECT_EQ(auth.roleLabel(), u"Gérant");
    EXPECT_EQ(auth.userNomComplet(), u"Ama Mensah");
    EXPECT_EQ(auth.caisseId(), 4);
    EXPECT_EQ(auth.caisseNom(), u"Terrasse");
    EXPECT_EQ(auth.boutiqueNom(), u"Cave du Port");
    EXPECT_EQ(auth.permissions(), (QList<int>{1, 9}));
    EXPECT_FALSE(auth.doitChangerMotDePasse());
}

TEST_F(AuthConnexion, UneErreurDeBaseDonneUnMessageSansSecret) {
    creerCompte({.login = "ama"});
    // Hiding the accounts table makes the sign-in query itself fail while the connection stays up.
    sql("RENAME TABLE utilisateurs TO utilisateurs_cachee");
    journal::Capture lignes;
    // Declared outside the block so that the table is back in place before the result is examined.
    ResultatAuth r;
    {
        const auto retour = qScopeGuard([this] { sql("RENAME TABLE utilisateurs_cachee TO utilisateurs"); });
        AuthService auth(db());
        r = auth.connecter(QStringLiteral("ama"), QStringLiteral("secret-42"));
    }
    EXPECT_FALSE(r.success);
    EXPECT_EQ(r.message, u"Base de données inaccessible");
    EXPECT_TRUE(lignes.contient(QStringLiteral("AuthService.connecter error: ")));
    // The log line describes the database error and must not carry the password that was being
    // checked.
    EXPECT_FALSE(lignes.contient(QStringLiteral("secret-42")));
}

// ---------------------------------------------------------------- placeholder and password changes

TEST_F(AuthConnexion, LeMotDePasseInitialOuvreSurLeChangementForce) {
    AuthService auth(db());
    journal::Capture lignes;
    // The seeded account does not open with its own name as password, and the attempt counts as an
    // ordinary failure on account 1.
    EXPECT_EQ(auth.connecter(QStringLiteral("admin"), QStringLiteral("admin")).message, kIncorrects);
    EXPECT_EQ(etat(1), u"1/libre");
    // The initial password opens a session, but one that still owes a password change; it also
    // clears the failure counted just before.
    ASSERT_TRUE(auth.connecter(QStringLiteral("admin"), kInitial).success);
    EXPECT_TRUE(auth.doitChangerMotDePasse());
    EXPECT_EQ(etat(1), u"0/libre");
    EXPECT_FALSE(lignes.contient(kInitial));

    const ResultatAuth change = auth.forcerChangementMdp(QStringLiteral("Bouteille-2024"));
    ASSERT_TRUE(change.success) << change.message.toStdString();
    EXPECT_FALSE(auth.doitChangerMotDePasse());
    const QString hash = valeur("SELECT mot_de_passe FROM utilisateurs WHERE id = 1");
    // The prefix names the bcrypt variant 2a with a cost of 10, so the new password is stored as a
    // hash.
    EXPECT_TRUE(hash.startsWith(QLatin1String("$2a$10$")));

    auth.deconnecter();
    // Once changed, the initial password must no longer open the account.
    EXPECT_EQ(auth.connecter(QStringLiteral("admin"), kInitial).message, kIncorrects);
    ASSERT_TRUE(auth.connecter(QStringLiteral("admin"), QStringLiteral("Bouteille-2024")).success);
    EXPECT_FALSE(auth.doitChangerMotDePasse());
}

// An account saved without a password got the installation's default one, which the whole shop
// knows: its first sign-in asks for a personal password, as for the initial one.
TEST_F(AuthConnexion, LeMotDePasseParDefautDemandeUnMotDePassePersonnel) {
    const qint64 id = creerCompte({.login = "kofi", .motDePasse = "123456"});
    AuthService auth(db());
    ASSERT_TRUE(auth.connecter(QStringLiteral("kofi"), QStringLiteral("123456")).success);
    // The sign-in is accepted, yet the flag stays up until a personal password has been chosen.
    EXPECT_TRUE(auth.doitChangerMotDePasse());
    // Checked again against the account when the session is restored: still due.
    EXPECT_EQ(auth.verifierSession(), AuthService::Verification::confirmee);
    EXPECT_TRUE(auth.doitChangerMotDePasse());
    // It approves nothing, and the forced change wants another password.
    EXPECT_FALSE(auth.verifierMotDePasseUtilisateur(id, QStringLiteral("123456")));
    // Both commonly known passwords are refused as the new one, the initial one included although
    // this account never had it. Accepting either would lift the flag without making the password
    // personal.
    for (const QString& connu : {QStringLiteral("123456"), kInitial}) {
        const ResultatAuth meme = auth.forcerChangementMdp(connu);
        EXPECT_FALSE(meme.success) << connu.toStdString();
        EXPECT_EQ(meme.message,
                  QStringLiteral("Choisissez un mot de passe personnel, différent du mot de passe par défaut"));
    }
    ASSERT_TRUE(auth.forcerChangementMdp(QStringLiteral("Kofi-Bar-7")).success);
    EXPECT_FALSE(auth.doitChangerMotDePasse());
    auth.deconnecter();
    ASSERT_TRUE(auth.connecter(QStringLiteral("kofi"), QStringLiteral("Kofi-Bar-7")).success);
    EXPECT_FALSE(auth.doitChangerMotDePasse());
    // The same call refused this account while it had the default password; with a personal one it
    // can approve again.
    EXPECT_TRUE(auth.verifierMotDePasseUtilisateur(id, QStringLiteral("Kofi-Bar-7")));
}

TEST_F(AuthConnexion, SansMotDePasseInitialInstalleLePlaceholderNOuvreRien) {
    // Writes an installation without an initial password. The account still holding the
    // placeholder must then stay shut, even when nothing is typed.
    comptes_test::ecrireInstallation(QString());
    AuthService auth(db());
    EXPECT_EQ(auth.connecter(QStringLiteral("admin"), QString()).message, kIncorrects);
    EXPECT_FALSE(auth.estAuthentifie());
}

TEST_F(AuthConnexion, LeChangementForceNEstPermisQueLorsquIlEstDemande) {
    AuthService auth(db());
    EXPECT_EQ(auth.forcerChangementMdp(QStringLiteral("x")).message, u"Non connecté");
    creerCompte({.login = "ama"});
    ASSERT_TRUE(auth.connecter(QStringLiteral("ama"), QStringLiteral("secret-42")).success);
    // This session owes no change, so the call is refused. It does not ask for the current
    // password, and accepting it here would let someone at an open session bypass the check made
    // by changerMotDePasse.
    const ResultatAuth r = auth.forcerChangementMdp(QStringLiteral("autre"));
    EXPECT_FALSE(r.success);
    EXPECT_FALSE(r.message.isEmpty());
    // The old password still matches the stored hash, so the refusal wrote nothing.
    EXPECT_TRUE(bcrypt::verifier(QStringLiteral("secret-42"),
                                 valeur("SELECT mot_de_passe FROM utilisateurs WHERE login = 'ama'")));
}

TEST_F(AuthConnexion, ChangerSonMotDePasse) {
    AuthService auth(db());
    EXPECT_EQ(auth.changerMotDePasse(QStringLiteral("a"), QStringLiteral("b")).message, u"Non connecté");
    const qint64 id = creerCompte({.login = "ama", .actif = true});
    ASSERT_TRUE(auth.connecter(QStringLiteral("ama"), QStringLiteral("secret-42")).success);
    // An open session is not enough: the current password is checked before the new one is stored.
    EXPECT_EQ(auth.changerMotDePasse(QStringLiteral("faux"), QStringLiteral("neuf-1")).message,
              u"Mot de passe actuel incorrect");
    const ResultatAuth ok = auth.changerMotDePasse(QStringLiteral("secret-42"), QStringLiteral("neuf-1"));
    EXPECT_TRUE(ok.success);
    EXPECT_EQ(ok.message, u"Mot de passe modifié");
    EXPECT_TRUE(bcrypt::verifier(QStringLiteral("neuf-1"),
                                 valeur("SELECT mot_de_passe FROM utilisateurs WHERE id = :id", {{"id", id}})));
    // The account disappears while its session is still open. The change looks it up in the
    // database again and reports that it is missing, without relying on what the session
    // remembers.
    sql("DELETE FROM utilisateurs WHERE id = :id", {{"id", id}});
    EXPECT_EQ(auth.changerMotDePasse(QStringLiteral("neuf-1"), QStringLiteral("x")).message,
              u"Utilisateur introuvable");
}

TEST_F(AuthConnexion, VerifierLeMotDePasseDUnAutreUtilisateur) {
    AuthService auth(db());
    const qint64 chef = creerCompte({.login = "chef", .role = "gerant"});
    const qint64 inactif = creerCompte({.login = "ancien", .actif = false});
    // Nobody is signed in on this service: the check works on the account given and needs no
    // session.
    EXPECT_TRUE(auth.verifierMotDePasseUtilisateur(chef, QStringLiteral("secret-42")));
    EXPECT_FALSE(auth.verifierMotDePasseUtilisateur(chef, QStringLiteral("Secret-42")));
    // An inactive account and an unknown id both answer false, even with a password that would
    // otherwise be right.
    EXPECT_FALSE(auth.verifierMotDePasseUtilisateur(inactif, QStringLiteral("secret-42")));
    EXPECT_FALSE(auth.verifierMotDePasseUtilisateur(999, QStringLiteral("secret-42")));
    // The initial password is everybody's: an account that still has it approves nothing.
    EXPECT_FALSE(auth.verifierMotDePasseUtilisateur(1, kInitial));
}

// ---------------------------------------------------------------- permissions

struct CasDroit {
    const char* nom;
    const char* role;
    // The text as stored in the account: [] leaves the role's table in force, while a list with
    // valid entries replaces it.
    const char* permissions;
    bool sousDroit;  // false: module
    // A module code for hasAccess or a finer right for hasSousAccess, depending on the flag above.
    int code;
    bool attendu;
};
void PrintTo(const CasDroit& c, std::ostream* os) { *os << c.nom; }

class AuthDroits : public AuthConnexion, public ::testing::WithParamInterface<CasDroit> {};

TEST_P(AuthDroits, ListePersonnelleSinonTableDuRole) {
    const CasDroit& c = GetParam();
    creerCompte({.login = "ama", .role = QString::fromUtf8(c.role), .permissions = QString::fromUtf8(c.permissions)});
    AuthService auth(db());
    ASSERT_TRUE(auth.connecter(QStringLiteral("ama"), QStringLiteral("secret-42")).success);
    // The two kinds of codes have separate lookups, so the case says which one to ask.
    EXPECT_EQ(c.sousDroit ? auth.hasSousAccess(c.code) : auth.hasAccess(c.code), c.attendu);
}

// The cases pair up. A caissier with [] has 101 from the role, but with a list holding 1 and 9
// loses it, because the list replaces the role's table instead of adding to it. Module 0 stays
// open in both situations. Text that is not JSON falls back to the role, ADMIN is read without
// regard to case, and an unknown role keeps only modules 0 and 13 of those tried. The last case
// shows that even super_admin is not granted a code automatically.
INSTANTIATE_TEST_SUITE_P(
    Tables, AuthDroits,
    ::testing::Values(CasDroit{"caissierVente", "caissier", "[]", false, 1, true},
                      CasDroit{"caissierPasParametres", "caissier", "[]", false, 9, false},
                      CasDroit{"caissierEncaisser", "caissier", "[]", true, 101, true},
                      CasDroit{"caissierPasDepensesComptables", "caissier", "[]", true, 107, false},
                      CasDroit{"caissierAide", "caissier", "[]", false, 13, true},
                      CasDroit{"listeMixteModuleDuTexte", "caissier", R"([1,"9",-2,"x"])", false, 9, true},
                      CasDroit{"listeMixteSansLeDefautDuRole", "caissier", R"([1,"9",-2,"x"])", false, 11, false},
                      CasDroit{"listeMixteSansSousDroitDuRole", "caissier", R"([1,"9",-2,"x"])", true, 101, false},
                      CasDroit{"listeMixteAccueilToujours", "caissier", R"([1,"9",-2,"x"])", false, 0, true},
                      CasDroit{"roleInconnuAccueil", "patron", "[]", false, 0, true},
                      CasDroit{"roleInconnuAide", "patron", "[]", false, 13, true},
                      CasDroit{"roleInconnuVente", "patron", "[]", false, 1, false},
                      CasDroit{"roleInconnuAucunSousDroit", "patron", "[]", true, 101, false},
                      CasDroit{"roleEnMajuscules", "ADMIN", "[]", false, 9, true},
                      CasDroit{"listeIllisibleDonneLeRole", "comptable", "pas du json", false, 8, true},
                      CasDroit{"adminSansImportTolvane", "admin", "[]", true, 1204, false},
                      CasDroit{"supportAvecImportTolvane", "super_admin", "[]", true, 1204, true},
                      CasDroit{"gerantSansAnnulerAvance", "gerant", "[]", true, 1311, false},
                      CasDroit{"gerantRemboursement", "gerant", "[]", true, 1312, true},
                      CasDroit{"comptableVente103", "comptable", "[]", true, 103, true},
                      CasDroit{"serveurCommandes", "serveur", "[]", false, 14, true},
                      CasDroit{"serveurPasDeVente", "serveur", "[]", false, 1, false},
                      CasDroit{"aucunRole906", "super_admin", "[]", true, 906, false}),
    [](const ::testing::TestParamInfo<CasDroit>& i) { return std::string(i.param.nom); });

TEST_F(AuthConnexion, LibellesEtAdministrateurs) {
    struct Cas {
        const char* role;
        const char* libelle;
        bool admin;
        bool gerantOuAdmin;
    };
    // super_admin and admin share one label, and an unknown role is shown as written and gets no
    // special standing.
    for (const Cas& c : {Cas{"super_admin", "Administrateur", true, true}, Cas{"admin", "Administrateur", true, true},
                         Cas{"gerant", "Gérant", false, true}, Cas{"caissier", "Caissier", false, false},
                         Cas{"comptable", "Comptable", false, false}, Cas{"serveur", "Serveur", false, false},
                         Cas{"patron", "patron", false, false}}) {
        // Each sign-in saves a session, so the one of the previous role is cleared before the next
        // account is made.
        comptes_test::viderSession();
        const QString login = QStringLiteral("u-") + QString::fromUtf8(c.role);
        creerCompte({.login = login, .role = QString::fromUtf8(c.role), .prenom = ""});
        AuthService auth(db());
        ASSERT_TRUE(auth.connecter(login, QStringLiteral("secret-42")).success);
        EXPECT_EQ(auth.roleLabel(), QString::fromUtf8(c.libelle)) << c.role;
        EXPECT_EQ(auth.estAdmin(), c.admin) << c.role;
        EXPECT_EQ(auth.estGerantOuAdmin(), c.gerantOuAdmin) << c.role;
        EXPECT_EQ(auth.userNomComplet(), u"Mensah");  // no leading space without a first name
    }
    // Without a sign-in the label is empty and the administrator check says no.
    AuthService personne(db());
    EXPECT_EQ(personne.roleLabel(), u"");
    EXPECT_FALSE(personne.estAdmin());
}

// ---------------------------------------------------------------- saved session

class AuthSession : public AuthConnexion {
protected:
    // Signs in through a service that ends with this function, leaving only the saved session
    // behind, as when the program is closed without signing out.
    qint64 ouvrirSession(const Compte& c) {
        const qint64 id = creerCompte(c);
        AuthService auth(db());
        EXPECT_TRUE(auth.connecter(c.login, c.motDePasse).success);
        return id;
    }
};

TEST_F(AuthSession, RestaureeAuDemarrageEtFermeeParLaDeconnexion) {
    sql("INSERT INTO caisses (id, nom, actif) VALUES (2, 'Bar', 1)");
    const qint64 id = ouvrirSession({.login = "ama", .role = "caissier", .permissions = "[1,101]", .caisseId = 2});
    // A new object on the same preferences stands for the next start of the program.
    AuthService demarrage(db());
    Compteur notifie(demarrage);
    demarrage.chargerSession();
    EXPECT_EQ(notifie.count(), 1);
    EXPECT_EQ(demarrage.userId(), id);
    EXPECT_EQ(demarrage.role(), u"caissier");
    EXPECT_EQ(demarrage.caisseId(), 2);
    EXPECT_EQ(demarrage.caisseNom(), u"Bar");
    EXPECT_EQ(demarrage.permissions(), (QList<int>{1, 101}));
    EXPECT_EQ(demarrage.boutiqueNom(), u"TOLVANE");
    // The rights are saved as JSON text, in the form used by the account's own column.
    EXPECT_EQ(preferences::texte(QStringLiteral("permissions")), u"[1,101]");

    // Signing out removes the user id, the role, the rights and the register from the preferences,
    // but leaves the names and the login, so the full name can still be read afterwards.
    demarrage.deconnecter();
    EXPECT_FALSE(demarrage.estAuthentifie());
    EXPECT_FALSE(demarrage.caisseId());
    EXPECT_TRUE(demarrage.permissions().isEmpty());
    EXPECT_EQ(demarrage.userNomComplet(), u"Ama Mensah");
    for (const char* cle : {"user_id", "user_role", "permissions", "caisse_id", "caisse_nom"})
        EXPECT_FALSE(preferences::contient(QString::fromLatin1(cle))) << cle;
    for (const char* cle : {"boutique_nom", "user_nom", "user_prenom", "user_login"})
        EXPECT_TRUE(preferences::contient(QString::fromLatin1(cle))) << cle;

    AuthService suivant(db());
    // Without a saved user id there is nothing to restore, so the next start opens no session.
    suivant.chargerSession();
    EXPECT_FALSE(suivant.estAuthentifie());
}

TEST_F(AuthSession, UnChangementForceEnAttenteLeResteApresRedemarrage) {
    {
        AuthService auth(db());
        // The session is saved with the forced change still due, and the service then ends without
        // it having been made.
        ASSERT_TRUE(auth.connecter(QStringLiteral("admin"), kInitial).success);
    }
    AuthService demarrage(db());
    demarrage.chargerSession();
    EXPECT_TRUE(demarrage.doitChangerMotDePasse());
    // Editing the flag away in the file does not survive the check against the account.
    preferences::ecrire(QStringLiteral("user_doit_changer_mdp"), false);
    // Loading alone takes the file's word, so the edited flag is gone at first; the check against
    // the account brings it back. This edit is repaired and the session confirmed, unlike a
    // changed role, which closes it.
    demarrage.chargerSession();
    EXPECT_FALSE(demarrage.doitChangerMotDePasse());
    EXPECT_EQ(demarrage.verifierSession(), AuthService::Verification::confirmee);
    EXPECT_TRUE(demarrage.doitChangerMotDePasse());
}

TEST_F(AuthSession, UnCompteDesactiveEntreTempsEstDeconnecte) {
    const qint64 id = ouvrirSession({.login = "ama"});
    sql("UPDATE utilisateurs SET actif = 0 WHERE id = :id", {{"id", id}});
    AuthService demarrage(db());
    // The account is already inactive, yet the restored session opens: loading does not consult
    // the account, and only the check that follows can close it.
    demarrage.chargerSession();
    ASSERT_TRUE(demarrage.estAuthentifie());
    Compteur notifie(demarrage);
    demarrage.surveillerConnexion();  // the database is up: the check runs at once
    // The check runs in the background, so the test waits for it to finish and then for the
    // notification before reading the session.
    demarrage.attendreVerification();
    EXPECT_TRUE(testsupport::attendre([&] { return !notifie.isEmpty(); }));
    EXPECT_FALSE(demarrage.estAuthentifie());
    // The saved user is erased too; otherwise the next start would restore the same session.
    EXPECT_FALSE(preferences::contient(QStringLiteral("user_id")));
}

TEST_F(AuthSession, UnCompteSupprimeOuUnIdentifiantModifieDansLeFichierEstDeconnecte) {
    const qint64 id = ouvrirSession({.login = "ama"});
    AuthService demarrage(db());

    // Someone at the post points the saved session at the administrator's account.
    preferences::ecrire(QStringLiteral("user_id"), 1);
    preferences::ecrire(QStringLiteral("user_role"), QStringLiteral("admin"));
    demarrage.chargerSession();
    // Until the check has run, the edited file does give administrator standing, which is why the
    // check has to follow the loading.
    EXPECT_TRUE(demarrage.estAdmin());
    EXPECT_EQ(demarrage.verifierSession(), AuthService::Verification::fermee);
    EXPECT_FALSE(demarrage.estAuthentifie());
    EXPECT_FALSE(demarrage.estAdmin());

    // Replaces the saved session with that of a second account, whose row is deleted next, so the
    // check finds no account at all.
    ouvrirSession({.login = "ama2"});
    const qint64 id2 = valeur("SELECT id FROM utilisateurs WHERE login = 'ama2'").toLongLong();
    sql("DELETE FROM utilisateurs WHERE id = :id", {{"id", id2}});
    demarrage.chargerSession();
    EXPECT_EQ(demarrage.verifierSession(), AuthService::Verification::fermee);
    EXPECT_NE(id, id2);
}

// Someone at the post gives the saved session another role, more rights or another register: the
// file no longer matches its seal, and the check against the account signs it out.
TEST_F(AuthSession, UnRoleDesDroitsOuUneCaisseModifiesDansLeFichierFermentLaSession) {
    sql("INSERT INTO caisses (id, nom, actif) VALUES (3, 'Comptoir', 1)");
    // Each value differs from what was saved for this account, a caissier with an empty list and
    // no register. They are tried one at a time, so each key is shown to be covered by itself.
    const std::pair<const char*, const char*> cas[] = {
        {"user_role", "admin"}, {"permissions", "[9,901,914,915,916]"}, {"caisse_id", "3"}};
    for (const auto& [cle, valeurFichier] : cas) {
        comptes_test::viderSession();
        ouvrirSession({.login = QStringLiteral("ama-") + QString::fromLatin1(cle), .role = "caissier"});
        // Written after the genuine session was saved, so the seal in the file still belongs to
        // the old value.
        preferences::ecrire(QString::fromLatin1(cle), QString::fromLatin1(valeurFichier));
        AuthService demarrage(db());
        demarrage.chargerSession();
        ASSERT_TRUE(demarrage.estAuthentifie()) << cle;
        EXPECT_EQ(demarrage.verifierSession(), AuthService::Verification::fermee) << cle;
        EXPECT_FALSE(demarrage.estAuthentifie()) << cle;
        // The code is one of those added by the edited list; once the session is closed it must be
        // gone as well.
        EXPECT_FALSE(demarrage.hasSousAccess(914)) << cle;
        EXPECT_FALSE(preferences::contient(QStringLiteral("user_id"))) << cle;
    }
}

TEST_F(AuthSession, LaVerificationReprendLesDroitsDuCompte) {
    sql("INSERT INTO caisses (id, nom, actif) VALUES (3, 'Comptoir', 1)");
    const qint64 id = ouvrirSession({.login = "ama", .role = "caissier", .permissions = "[]"});
    // The account changed on another post since the session was saved.
    sql("UPDATE utilisateurs SET caisse_id = 3, permissions = '[1,101,11]' WHERE id = :id", {{"id", id}});
    AuthService demarrage(db());
    demarrage.chargerSession();
    // Before the check the session still shows the saved state, without a register.
    EXPECT_FALSE(demarrage.caisseId());
    EXPECT_EQ(demarrage.verifierSession(), AuthService::Verification::confirmee);
    EXPECT_EQ(demarrage.role(), u"caissier");
    EXPECT_FALSE(demarrage.hasSousAccess(914));
    EXPECT_TRUE(demarrage.hasAccess(11));
    EXPECT_EQ(demarrage.caisseId(), 3);
    EXPECT_EQ(demarrage.caisseNom(), u"Comptoir");
    // The refreshed rights are also written back to the preferences, so the next start loads them
    // directly.
    EXPECT_EQ(preferences::texte(QStringLiteral("permissions")), u"[1,101,11]");

    AuthService plusTard(db());
    plusTard.chargerSession();
    // A second restart is confirmed too, which shows that the refreshed values were saved with a
    // matching seal; otherwise this check would close the session as if the file had been edited.
    EXPECT_EQ(plusTard.verifierSession(), AuthService::Verification::confirmee);
}

TEST_F(AuthSession, UnChangementDeMotDePasseGardeLaSessionDeCePoste) {
    ouvrirSession({.login = "ama"});
    AuthService auth(db());
    auth.chargerSession();
    // The change is made from a restored session. The account's hash is now different, and the
    // session saved on this post must follow it so that the next start is not taken for an edited
    // file.
    ASSERT_TRUE(auth.changerMotDePasse(QStringLiteral("secret-42"), QStringLiteral("neuf-1")).success);
    AuthService demarrage(db());
    demarrage.chargerSession();
    EXPECT_EQ(demarrage.verifierSession(), AuthService::Verification::confirmee);
    EXPECT_TRUE(demarrage.estAuthentifie());
}

}  // namespace auth_service_test
