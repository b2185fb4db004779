/*
 * Issues pairing codes from a post with a signed-in manager, redeems them from a post with no
 * session, and reads the database in between to check what a code leaves behind. Issuing stores a
 * hash and an encrypted password; redeeming opens its own connection to a given host, looks the
 * hash up and hands the password back once. Clocks are passed per call, so a test can put the two
 * posts out of step. One parameterised suite feeds codes of a wrong length to the service, the
 * other calls the stored procedures directly.
 */
#include "services/auth/pairing_service.h"

#include "admission_fixture.h"
#include "core/utils/horloge.h"
#include "platform/crypto.h"
#include "services/commun/database_service.h"

#include <QElapsedTimer>

#include <future>

using admission_test::AdmissionTest;

namespace admission_test {

class PairingTest : public AdmissionTest {
protected:
    // Both posts read the same clock unless a test moves one of them.
    PairingService service(const SessionUtilisateur* session, const Horloge& horloge = Horloge::systeme()) {
        // The clock comes by const reference and may be a temporary such as HorlogeFixe(...),
        // which lives until the end of the calling statement. Use the returned service within that
        // statement instead of keeping it.
        return PairingService(db(), session, PairingService::Dependances{acces(), horloge});
    }
    QString emettre(const Horloge& horloge = Horloge::systeme()) {
        CredentialsService c = posteServeur_.credentials();
        return service(&gerant_, horloge).genererCode(c);
    }
    // The null session stands for a new post where nobody can sign in yet; redeeming must work
    // without a user.
    PairingResult racheter(const QString& code, const Horloge& horloge = Horloge::systeme()) {
        return service(nullptr, horloge).recupererMotDePasse(QStringLiteral("127.0.0.1"), code);
    }
};

TEST_F(PairingTest, UnCodeEmisRendLeMotDePasseUneSeuleFois) {
    const QString code = emettre();
    ASSERT_EQ(code.size(), 8);
    for (QChar ch : code) EXPECT_TRUE(PairingService::kAlphabet.contains(ch)) << code.toStdString();

    // The row holds the hash, never the code, and the password only encrypted.
    const DbResultat r = sql("SELECT code_hash, mdp_chiffre, iv, utilise FROM pairing_codes");
    ASSERT_EQ(r.lignes.size(), 1);
    const DbLigne& l = r.lignes.first();
    // The hash covers the code exactly as issued, in capitals and without spaces, so redeeming has
    // to bring typed input to that form before hashing it.
    EXPECT_EQ(l.texte("code_hash"), crypto::sha256Hex(code.toUtf8()));
    EXPECT_EQ(l.texte("iv").size(), 24);
    const qsizetype n = motDePasseApplication().toUtf8().size();
    // Block padding adds at least one byte, hence the +1: a 10-byte password gives 16 bytes, a
    // 16-byte one gives 32.
    EXPECT_EQ(QByteArray::fromBase64(l.texte("mdp_chiffre").toLatin1()).size(), 16 * (n / 16 + 1));
    EXPECT_FALSE(l.texte("mdp_chiffre").contains(motDePasseApplication()));
    EXPECT_EQ(l.texte("utilise"), "0");

    const PairingResult ok = racheter(code);
    ASSERT_TRUE(ok.succes) << ok.message.value_or("").toStdString();
    EXPECT_EQ(ok.motDePasse, motDePasseApplication());
    EXPECT_FALSE(ok.message);
    EXPECT_FALSE(ok.empreinteServeur.isEmpty());  // met without a CA: the post can pin it
    EXPECT_EQ(valeur("SELECT utilise FROM pairing_codes"), "1");
    EXPECT_EQ(valeur("SELECT mdp_chiffre FROM pairing_codes"), "");  // gone once redeemed

    // The row survives redemption with utilise = 1, which is why a second try is told "already
    // used" and not "not found".
    const PairingResult encore = racheter(code);
    EXPECT_FALSE(encore.succes);
    EXPECT_EQ(encore.message, QStringLiteral("Ce code a déjà été utilisé"));
    EXPECT_FALSE(encore.motDePasse);
}

TEST_F(PairingTest, UnCodeEnMinusculesEntoureDEspacesEstLeMeme) {
    const QString code = emettre();
    // Blanks and case must be normalised before hashing, otherwise the SHA-256 would match no row.
    const PairingResult r = racheter(QStringLiteral("  ") + code.toLower() + QStringLiteral(" \t"));
    ASSERT_TRUE(r.succes) << r.message.value_or("").toStdString();
    EXPECT_EQ(r.motDePasse, motDePasseApplication());
}

struct LongueurInvalide {
    const char* nom;
    const char* code;
};

class PairingLongueurTest : public PairingTest, public ::testing::WithParamInterface<LongueurInvalide> {};

TEST_P(PairingLongueurTest, EstRefuseeSansOuvrirDeConnexion) {
    // The host is unreachable, so a length check placed after the connection would show up as a
    // connection error instead of this message.
    const PairingResult r = service(nullptr).recupererMotDePasse(kHoteMort, QString::fromUtf8(GetParam().code));
    EXPECT_FALSE(r.succes);
    EXPECT_EQ(r.message, QStringLiteral("Code invalide — 8 caractères attendus"));
    EXPECT_EQ(*ouvertures_, 0);
}

// Eight blanks have the right raw length and are refused because trimming comes before counting.
// ABCD-2345 counts nine: the dash is not dropped, although that would leave eight.
INSTANTIATE_TEST_SUITE_P(Codes, PairingLongueurTest,
                         ::testing::Values(LongueurInvalide{"SeptCaracteres", "ABCD234"},
                                           LongueurInvalide{"NeufCaracteres", "ABCD23456"},
                                           LongueurInvalide{"Vide", ""}, LongueurInvalide{"EspacesSeuls", "        "},
                                           LongueurInvalide{"TiretAuMilieu", "ABCD-2345"}),
                         [](const auto& i) { return std::string(i.param.nom); });

TEST_F(PairingTest, LeCodeVautDixMinutesSelonLHorlogeDuNouveauPoste) {
    QDateTime emission = QDateTime::currentDateTime();
    // expire_at is compared to the second, so milliseconds would blur the limit. Issued at
    // 12:00:00, a code expires at 12:10:00: refused at 12:10:01, accepted at 12:10:00.
    emission.setTime(
        QTime(emission.time().hour(), emission.time().minute(), emission.time().second()));  // whole seconds
    const QString code = emettre(HorlogeFixe(emission));
    EXPECT_EQ(valeur("SELECT expire_at FROM pairing_codes"), emission.addSecs(600).toString("yyyy-MM-dd HH:mm:ss"));

    // The late try goes first because a success would use the code up. By the server's clock the
    // code is still valid here, so the refusal comes from the redeeming post's clock.
    const PairingResult tard = racheter(code, HorlogeFixe(emission.addSecs(601)));
    EXPECT_EQ(tard.message, QStringLiteral("Ce code a expiré"));
    EXPECT_EQ(valeur("SELECT utilise FROM pairing_codes"), "0");  // a refusal changes nothing

    // The last second still counts.
    const PairingResult juste = racheter(code, HorlogeFixe(emission.addSecs(600)));
    EXPECT_TRUE(juste.succes) << juste.message.value_or("").toStdString();
}

TEST_F(PairingTest, UnCodeExpireEstPurgeParLEmissionSuivante) {
    // Issued by a post whose clock ran an hour behind: already past by the server's clock.
    const QString vieux = emettre(HorlogeFixe(QDateTime::currentDateTime().addSecs(-3600)));
    EXPECT_EQ(racheter(vieux).message, QStringLiteral("Ce code a expiré"));
    EXPECT_EQ(valeur("SELECT mdp_chiffre FROM pairing_codes"), "");  // emptied at the first lookup
    // The lookup only emptied the expired row; this second issue deletes it. One row remains, the
    // new one, and the old code changes from "expired" to "not found".
    emettre();
    EXPECT_EQ(compter("pairing_codes"), 1);
    EXPECT_EQ(racheter(vieux).message, QStringLiteral("Code introuvable ou déjà expiré"));
}

TEST_F(PairingTest, UnCodeJamaisEmisEstIntrouvable) {
    // With a live code in the table, the miss below comes from a hash that does not match, not
    // from an empty table.
    emettre();
    // Letters outside the alphabet of issued codes pass the length check and are simply not found.
    EXPECT_EQ(racheter(QStringLiteral("IOIO0101")).message, QStringLiteral("Code introuvable ou déjà expiré"));
}

// What the procedures let the pairing account see and do with a row, whatever the caller checks.
struct CasLigneCode {
    const char* nom;
    const char* etat;  // SET clause applied to the row
    bool chiffreLu;    // pairing_code_lire hands the encrypted password
    int marques;       // what pairing_code_utiliser marks
};
// GoogleTest calls this to name the case in a failure; without it the struct would be printed as
// raw bytes.
void PrintTo(const CasLigneCode& c, std::ostream* os) { *os << c.nom; }

class PairingProceduresTest : public PairingTest, public ::testing::WithParamInterface<CasLigneCode> {};

TEST_P(PairingProceduresTest, FiltrentLesCodesUtilisesEtExpires) {
    const QString hash = crypto::sha256Hex("ABCD2345");
    // The expiry is computed from the server's NOW(), the clock the procedures use, so a drift of
    // the local clock cannot change the outcome.
    sql("INSERT INTO pairing_codes (code_hash, mdp_chiffre, iv, expire_at) VALUES (:h, 'c2VjcmV0', 'aXY=', "
        "NOW() + INTERVAL 5 MINUTE)",
        {{"h", hash}});
    sql(QStringLiteral("UPDATE pairing_codes SET %1").arg(QString::fromLatin1(GetParam().etat)));
    // Goes through the pairing access and not db(), so the procedures run with the rights a new
    // post has.
    std::unique_ptr<MysqlConnexion> c = acces().ouvrir(QStringLiteral("127.0.0.1"), 5000);
    const DbResultat lu = c->executer("CALL pairing_code_lire(:h)", {{"h", hash}});
    // Used and expired codes still return their row, with a NULL password; that lets the caller
    // tell them from an unknown code.
    ASSERT_EQ(lu.lignes.size(), 1);
    EXPECT_EQ(lu.lignes.first().valeur("mdp_chiffre").has_value(), GetParam().chiffreLu);
    const DbResultat m =
        c->executer("CALL pairing_code_utiliser(:h, :id)", {{"h", hash}, {"id", lu.lignes.first().entier("id")}});
    ASSERT_EQ(m.lignes.size(), 1);
    EXPECT_EQ(m.lignes.first().entier("marques"), GetParam().marques);
    // Whatever happened, no used or expired row keeps its encrypted password.
    EXPECT_EQ(compter("pairing_codes", "(utilise = 1 OR expire_at < NOW()) AND mdp_chiffre <> ''"), 0);
}

INSTANTIATE_TEST_SUITE_P(Lignes, PairingProceduresTest,
                         ::testing::Values(CasLigneCode{"valable", "utilise = 0", true, 1},
                                           CasLigneCode{"dejaUtilise", "utilise = 1", false, 0},
                                           CasLigneCode{"expire", "expire_at = NOW() - INTERVAL 1 SECOND", false, 0},
                                           CasLigneCode{"utiliseEtExpire",
                                                        "utilise = 1, expire_at = NOW() - INTERVAL 1 HOUR", false, 0}),
                         [](const auto& i) { return std::string(i.param.nom); });

// A post that guesses codes is stopped after 20 misses in an hour, even with a right code then.
TEST_F(PairingTest, VingtCodesManquesEnUneHeureArretentLaSource) {
    const QString code = emettre();
    // Sends ZZZZZZ00 to ZZZZZZ19, all eight characters long, so each passes the length check and
    // reaches the server as a miss.
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(racheter(QStringLiteral("ZZZZZZ%1").arg(i, 2, 10, QLatin1Char('0'))).message,
                  QStringLiteral("Code introuvable ou déjà expiré"))
            << i;
    const PairingResult r = racheter(code);
    EXPECT_FALSE(r.succes);
    // The refusal for too many tries arrives as a failed connection, with the same prefix as an
    // unreachable server.
    EXPECT_TRUE(r.message->startsWith(QStringLiteral("Connexion impossible : ")));
    EXPECT_TRUE(r.message->contains(QStringLiteral("Trop de codes essayés depuis ce poste")))
        << r.message->toStdString();
    EXPECT_EQ(valeur("SELECT utilise FROM pairing_codes"), "0");
    // An hour later the address may try again.
    sql("UPDATE pairing_tentatives SET created_at = NOW() - INTERVAL 61 MINUTE");
    EXPECT_TRUE(racheter(code).succes);
}

TEST_F(PairingTest, DeuxPostesQuiRachetentEnMemeTempsNObtiennentQuUnSeulMotDePasse) {
    const QString code = emettre();
    std::promise<void> depart;
    // A shared future lets both threads wait on one signal, so their redemptions overlap as
    // closely as possible.
    std::shared_future<void> signal = depart.get_future().share();
    auto tenter = [&] {
        signal.wait();
        return racheter(code);
    };
    auto a = std::async(std::launch::async, tenter);
    auto b = std::async(std::launch::async, tenter);
    depart.set_value();
    const PairingResult ra = a.get();
    const PairingResult rb = b.get();
    // Exactly one succeeds. The loser must get the "already used" message and no password,
    // whichever thread it is.
    EXPECT_NE(ra.succes, rb.succes);
    const PairingResult& perdant = ra.succes ? rb : ra;
    EXPECT_EQ(perdant.message, QStringLiteral("Ce code a déjà été utilisé"));
    EXPECT_FALSE(perdant.motDePasse);
}

TEST_F(PairingTest, LEmissionExigeLeMotDePasseLocalEtLeDroitDeJumelage) {
    // This expired row is a witness: issuing purges such rows, so finding it at the end proves
    // that each refusal came before the purge.
    sql("INSERT INTO pairing_codes (code_hash, mdp_chiffre, iv, expire_at) VALUES ('x', 'y', 'z', NOW() - INTERVAL 1 "
        "DAY)");
    testsupport::PlacesMemoire vide;
    CredentialsService sansMotDePasse = vide.credentials();
    try {
        service(&gerant_).genererCode(sansMotDePasse);
        FAIL() << "émis sans mot de passe local";
    } catch (const ErreurMetier& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Mot de passe local introuvable sur ce poste"));
    }
    // Holds a right but has no user id, so the right alone must not be enough.
    SessionDeTest personne(std::nullopt, {907});
    for (const SessionUtilisateur* s :
         std::initializer_list<const SessionUtilisateur*>{nullptr, &caissier_, &personne}) {
        // These credentials do hold the password, so the refusal can only come from the session.
        CredentialsService c = posteServeur_.credentials();
        EXPECT_THROW(service(s).genererCode(c), ErreurMetier);
    }
    // Nothing was sent: not even the purge.
    EXPECT_EQ(compter("pairing_codes"), 1);
}

TEST_F(PairingTest, UnServeurInjoignableEchoueAvantHuitSecondes) {
    QElapsedTimer t;
    t.start();
    // The code has a valid length, so the call gets as far as connecting.
    const PairingResult r = service(nullptr).recupererMotDePasse(kHoteMort, QStringLiteral("ABCD2345"));
    EXPECT_LT(t.elapsed(), 8500);
    EXPECT_FALSE(r.succes);
    EXPECT_TRUE(r.message.value_or("").startsWith(QStringLiteral("Connexion impossible : ")))
        << r.message->toStdString();
}

}  // namespace admission_test
