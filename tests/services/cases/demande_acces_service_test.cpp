/*
 * Follows the admission of a new post from request to first connection. nouveauPoste() plays the
 * asking side, which prepares an RSA key and sends its request through the pairing account;
 * decideur() plays the post that lists requests and accepts or refuses them. The two meet only in
 * the demandes_acces table, where an acceptance leaves the password encrypted for the request's
 * key and the asking side reads it back. Tests age or damage rows there with sql(). The rest
 * checks the verification code, the encryption against the openssl program, and what the pairing
 * account may do in SQL.
 */
#include "services/auth/demande_acces_service.h"

#include "admission_fixture.h"
#include "platform/executeur.h"
#include "platform/journal.h"
#include "services/commun/database_service.h"
#include "support/attente.h"
#include "support/environnement_test.h"

#include <QDir>
#include <QFile>
#include <QProcess>

using admission_test::AdmissionTest;

namespace admission_test {

// One key for the whole program: making 2048-bit keys takes a while.
const crypto::CleRsaPrivee& cleDeTest() {
    // Made at the first call and kept until the program ends. Requests prepared with it share one
    // public key, so the tests tell their rows apart by posteId.
    static const crypto::CleRsaPrivee c = _genererClesRsa();
    return c;
}

// Builds both sides of an admission on one server, plus helpers to reach, age and read the row of
// a given request.
class DemandeAccesTest : public AdmissionTest {
protected:
    // The new post: no DatabaseService, its own connections, a quick follow-up.
    DemandeAccesService nouveauPoste(bool cleNeuve = false) {
        DemandeAccesService::Dependances d;
        d.acces = acces();
        // With cleNeuve the hook stays unset and the service makes its own key pair; otherwise it
        // gets the shared one, which saves the time of a generation.
        if (!cleNeuve) d.genererCles = [] { return cleDeTest(); };
        d.intervalleSuiviMs = 50;
        return DemandeAccesService(d);
    }
    DemandeAccesService decideur(const SessionUtilisateur* session) {
        // A null session stands for nobody signed in. The credentials are those of the server
        // post, the source of the password that an acceptance hands over.
        return DemandeAccesService(db(), session, posteServeur_.credentials());
    }
    DemandeAccesService decideur() { return decideur(&gerant_); }

    // A request as the new post sends it, already written.
    DemandeEnCours envoyee(const QString& nom = QStringLiteral("Caisse 2")) {
        DemandeAccesService s = nouveauPoste();
        // The blanks around the host are deliberate: the request must reach the server all the
        // same. The returned value carries the private key and the posteId, so another service can
        // go on with it after this one is gone.
        DemandeEnCours d = s.preparer(QStringLiteral(" 127.0.0.1 "), nom);
        s.envoyer(d);
        return d;
    }
    // The row as the deciding post lists it.
    DemandeAcces lue(const DemandeEnCours& d) {
        const qint64 id = valeur("SELECT id FROM demandes_acces WHERE poste_id = :p", {{"p", d.posteId}}).toLongLong();
        // Both lists are searched because a request moves from one to the other: a pending one
        // that has expired is only in the history. The limit of 20 is above what any test here
        // creates.
        for (const DemandeAcces& a : decideur().demandesEnAttente(20) + decideur().historique())
            if (a.id == id) return a;
        // An ASSERT can't be used in a function that returns a value, so the failure is recorded
        // and an empty request returned.
        ADD_FAILURE() << "demande introuvable";
        return {};
    }
    QString statut(const DemandeEnCours& d) {
        return valeur("SELECT statut FROM demandes_acces WHERE poste_id = :p", {{"p", d.posteId}});
    }
    // The interval goes into the statement as text, since its unit is SQL syntax and can't be a
    // bound value. It must therefore be a literal of the tests, such as 31 MINUTE.
    void vieillir(const DemandeEnCours& d, const QString& intervalle) {
        sql(QStringLiteral("UPDATE demandes_acces SET created_at = NOW() - INTERVAL %1 WHERE poste_id = :p")
                .arg(intervalle),
            {{"p", d.posteId}});
    }
    // Catches ErreurMetier only; any other exception goes through and fails the test. The text
    // returned when nothing is thrown matches no expected message, so a missing error also shows
    // up as a failure.
    static QString message(const std::function<void()>& f) {
        try {
            f();
        } catch (const ErreurMetier& e) {
            return e.message();
        }
        return QStringLiteral("(aucune erreur)");
    }
};

TEST_F(DemandeAccesTest, UneAdmissionComplete) {
    // The new post prepares a fresh key pair and follows its request.
    DemandeAccesService poste = nouveauPoste(true);
    const DemandeEnCours demande = poste.preparer(QStringLiteral("127.0.0.1"), QStringLiteral("  Caisse 2 "));
    EXPECT_EQ(demande.nom, QStringLiteral("Caisse 2"));
    EXPECT_FALSE(demande.envoyee);
    EXPECT_EQ(compter("demandes_acces"), 0);  // nothing is sent before the first check
    // suivre() does the sending as part of its first check, which is why the table is still empty
    // just above and envoyee() is true once the first result is in.
    std::unique_ptr<SuiviDemande> suivi = poste.suivre(demande);
    QList<ResultatSuivi> recus;
    QObject::connect(suivi.get(), &SuiviDemande::resultat, [&](const ResultatSuivi& r) { recus << r; });
    int fins = 0;
    QObject::connect(suivi.get(), &SuiviDemande::termine, [&] { ++fins; });
    ASSERT_TRUE(testsupport::attendre([&] { return !recus.isEmpty(); }, 20000));
    EXPECT_EQ(recus.first().etat, EtatDemande::enAttente);
    EXPECT_TRUE(suivi->envoyee());

    // The manager sees it with the same code, and accepts.
    const QList<DemandeAcces> enAttente = decideur().demandesEnAttente(5);
    ASSERT_EQ(enAttente.size(), 1);
    const DemandeAcces& a = enAttente.first();
    EXPECT_EQ(a.nomPoste, QStringLiteral("Caisse 2"));
    EXPECT_EQ(a.plateforme, QStringLiteral("windows"));
    EXPECT_EQ(a.ipSource, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(a.statut, QStringLiteral("en_attente"));
    EXPECT_FALSE(a.expiree);
    EXPECT_TRUE(a.createdAt.has_value());
    // The manager's side computes the code from the key stored in the row, the new post from the
    // key it made. Equal codes show a person that the row holds that post's key.
    EXPECT_EQ(DemandeAccesService::codeVerification(a.clePublique), demande.codeVerification());
    decideur().accepter(a);

    // Waits for the end of the follow-up, after which the last result received is the final one.
    ASSERT_TRUE(testsupport::attendre([&] { return fins == 1; }, 20000));
    ASSERT_FALSE(recus.isEmpty());
    const ResultatSuivi& dernier = recus.last();
    ASSERT_EQ(dernier.etat, EtatDemande::acceptee) << dernier.message.toStdString();
    // The password crossed the table encrypted, and the new post got it back with the private key
    // it kept to itself.
    EXPECT_EQ(dernier.motDePasse, motDePasseApplication());
    EXPECT_FALSE(suivi->actif());

    // The new post keeps the password and the server that gave it, then connects with them.
    CredentialsService places = nouveauPoste_.credentials();
    enregistrerAdmission(places, dernier.motDePasse, dernier.empreinteServeur);
    EXPECT_EQ(places.userPwd(), motDePasseApplication());
    EXPECT_EQ(places.empreinteServeur(), dernier.empreinteServeur);
    // The saved fingerprint is put in the pin that the new service starts with, so this connection
    // has to be to the same server that answered the request.
    auto pin = std::make_shared<testsupport::EmpreinteEnMemoire>();
    pin->ecrire(*places.empreinteServeur());
    DatabaseService base(testsupport::dependancesDeTest(pin));
    base.init(places.userPwd());
    ASSERT_TRUE(base.estConnecte());
    EXPECT_EQ(base.query("SELECT decide_par FROM demandes_acces").lignes.value(0).texte("decide_par"), "Awa Diallo");
}

TEST_F(DemandeAccesTest, LeSuiviSeTaitUneFoisAnnule) {
    DemandeAccesService poste = nouveauPoste();
    std::unique_ptr<SuiviDemande> suivi =
        poste.suivre(poste.preparer(QStringLiteral("127.0.0.1"), QStringLiteral("Bar")));
    // Waiting for two results proves that the follow-up was repeating, so the silence after
    // annuler() means something.
    int recus = 0;
    QObject::connect(suivi.get(), &SuiviDemande::resultat, [&] { ++recus; });
    ASSERT_TRUE(testsupport::attendre([&] { return recus >= 2; }, 20000));  // it polls again and again
    suivi->annuler();
    const int apres = recus;
    executeur::pool().waitForDone();  // the check under way, if any
    // A result produced before the pool came to rest may still be queued. Delivering the events
    // now would let it reach the listener, so an unchanged count shows that it was held back.
    QCoreApplication::processEvents();
    EXPECT_EQ(recus, apres);
    EXPECT_FALSE(suivi->actif());
}

// One input and the code expected for it; nom becomes the test's name and so may hold only
// letters, digits and underscores.
struct CasVerification {
    const char* nom;
    const char* texte;
    const char* code;
};

class CodeVerificationTest : public ::testing::TestWithParam<CasVerification> {};

TEST_P(CodeVerificationTest, SixChiffresEnDeuxGroupes) {
    EXPECT_EQ(DemandeAccesService::codeVerification(QString::fromUtf8(GetParam().texte)),
              QString::fromUtf8(GetParam().code));
}

// The cases with small results check the padding: 42 must read 000 042, always six digits with a
// space after the third.
INSTANTIATE_TEST_SUITE_P(Textes, CodeVerificationTest,
                         ::testing::Values(CasVerification{"Abc", "abc", "948 671"},
                                           CasVerification{"ZerosEnTete", "cle-1054753", "000 042"},
                                           CasVerification{"BitDePoidsFortEfface", "cle-27838", "000 059"}),
                         [](const auto& i) { return std::string(i.param.nom); });

TEST(CleDeDemandeTest, LaClePubliqueSEcritEnHexadecimalEtSeRelit) {
    const crypto::CleRsaPrivee& cle = cleDeTest();
    const QString texte = DemandeAccesService::_serialiserClePublique(cle);
    const QStringList parties = texte.split(u':');
    // This stops the test before parties[1] is read from a list that is too short.
    ASSERT_EQ(parties.size(), 2);
    // The exponent is hexadecimal as well: 10001 is 65537.
    EXPECT_EQ(parties[1], QStringLiteral("10001"));
    EXPECT_EQ(parties[0], parties[0].toLower());
    EXPECT_FALSE(parties[0].startsWith(u'0'));
    // A 2048-bit modulus has its top bit set, so it takes exactly 2048 / 4 = 512 digits with no
    // leading zero.
    EXPECT_EQ(parties[0].size(), 512);

    // Either case reads back; the ciphertext is one 2048-bit block.
    const QString chiffre = DemandeAccesService::chiffrerPour(texte.toUpper(), QStringLiteral("Bière fraîche €"));
    // The block is 256 bytes, and Base64 turns each started group of 3 bytes into 4 characters: 86
    // groups, 344 characters.
    EXPECT_EQ(chiffre.size(), 344);
    DemandeEnCours d;
    d.clePrivee = cle;
    EXPECT_EQ(DemandeAccesService::dechiffrer(d, chiffre), QStringLiteral("Bière fraîche €"));
    // OAEP with SHA-256 takes two 32-byte hashes and 2 more bytes out of the 256, leaving 190 for
    // the text. Each x is one byte in UTF-8, so 190 fit and 191 don't.
    EXPECT_THROW(DemandeAccesService::chiffrerPour(texte, QString(191, u'x')), ErreurMetier);
    EXPECT_NO_THROW(DemandeAccesService::chiffrerPour(texte, QString(190, u'x')));
}

// A key made elsewhere (as a phone would) decrypts what a deciding post encrypted for it: OAEP with
// SHA-256 and MGF1-SHA-256, empty label.
TEST(CleDeDemandeTest, UnChiffreSeDechiffreAvecOpenSslEnOaepSha256) {
    const QString dossier = testsupport::dossierTemporaire() + QStringLiteral("/oaep");
    QDir().mkpath(dossier);
    const QString cle = dossier + QStringLiteral("/cle.pem");
    // The test needs the openssl program: a failure to start it gives a negative result here, not
    // 0, and ends the test.
    ASSERT_EQ(QProcess::execute("openssl", {"genpkey", "-algorithm", "RSA", "-pkeyopt", "rsa_keygen_bits:2048", "-out",
                                            cle, "-quiet"}),
              0);
    QProcess module;
    module.start("openssl", {"rsa", "-in", cle, "-noout", "-modulus"});
    ASSERT_TRUE(module.waitForFinished());
    // The program prints Modulus= followed by upper-case digits; what follows the sign is the
    // first half of a request's key.
    const QString n = QString::fromLatin1(module.readAllStandardOutput()).trimmed().section(u'=', 1);
    ASSERT_FALSE(n.isEmpty());

    const QString chiffre =
        DemandeAccesService::chiffrerPour(n + QStringLiteral(":10001"), QStringLiteral("mot-de-passe"));
    QFile f(dossier + QStringLiteral("/chiffre.bin"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // pkeyutl wants the raw block, while chiffrerPour() returns Base64 text. The file must be
    // closed before the other process reads it, so that the bytes are written out.
    f.write(QByteArray::fromBase64(chiffre.toLatin1()));
    f.close();
    QProcess dechiffre;
    dechiffre.start("openssl",
                    {"pkeyutl", "-decrypt", "-inkey", cle, "-in", f.fileName(), "-pkeyopt", "rsa_padding_mode:oaep",
                     "-pkeyopt", "rsa_oaep_md:sha256", "-pkeyopt", "rsa_mgf1_md:sha256"});
    ASSERT_TRUE(dechiffre.waitForFinished());
    EXPECT_EQ(dechiffre.exitCode(), 0) << dechiffre.readAllStandardError().toStdString();
    EXPECT_EQ(dechiffre.readAllStandardOutput(), QByteArray("mot-de-passe"));
}

// A way of spoiling a key: texte receives the valid modulus and returns what to store in its
// place, so each case differs from a good key in one respect.
struct CleInvalide {
    const char* nom;
    std::function<QString(const QString& module)> texte;
};

// The fixture already derives from the googletest base class, so only the parameter interface is
// added; TestWithParam would bring that base in a second time.
class CleInvalideTest : public DemandeAccesTest, public ::testing::WithParamInterface<CleInvalide> {};

TEST_P(CleInvalideTest, LAcceptationEchoueEtLaDemandeResteEnAttente) {
    const DemandeEnCours d = envoyee();
    const QString module = d.clePublique.section(u':', 0, 0);
    sql("UPDATE demandes_acces SET cle_publique = :c WHERE poste_id = :p",
        {{"c", GetParam().texte(module)}, {"p", d.posteId}});
    // Read after the change, so the request handed to accepter() carries the spoiled key.
    const DemandeAcces a = lue(d);
    EXPECT_EQ(message([&] { decideur().accepter(a); }),
              QStringLiteral("Clé de la demande invalide — demande à refuser."));
    EXPECT_EQ(statut(d), "en_attente");
    // The failure must leave nothing half done: neither the status nor the encrypted password has
    // been written.
    EXPECT_EQ(valeur("SELECT mdp_chiffre FROM demandes_acces WHERE poste_id = :p", {{"p", d.posteId}}), "");
}

// The non-hexadecimal case replaces the last two of 512 digits, so the length stays right and only
// the digits are wrong. The short modulus keeps 256 digits, which is 1024 bits.
INSTANTIATE_TEST_SUITE_P(
    Cles, CleInvalideTest,
    ::testing::Values(CleInvalide{"UnePartie", [](const QString& m) { return m; }},
                      CleInvalide{"TroisParties", [](const QString& m) { return m + ":10001:1"; }},
                      CleInvalide{"PasHexadecimal", [](const QString& m) { return m.left(510) + "zz:10001"; }},
                      CleInvalide{"ModuleTropCourt", [](const QString& m) { return m.left(256) + ":10001"; }},
                      CleInvalide{"ExposantTrois", [](const QString& m) { return m + ":3"; }},
                      CleInvalide{"ExposantVide", [](const QString& m) { return m + ":"; }},
                      CleInvalide{"Vide", [](const QString&) { return QString(); }}),
    [](const auto& i) { return std::string(i.param.nom); });

TEST_F(DemandeAccesTest, ApresTrenteMinutesLAcceptationEchoueMaisLeRefusPasse) {
    const DemandeEnCours d = envoyee();
    // One minute past the limit of thirty.
    vieillir(d, "31 MINUTE");
    const DemandeAcces a = lue(d);
    EXPECT_TRUE(a.expiree);
    EXPECT_TRUE(decideur().demandesEnAttente(20).isEmpty());
    EXPECT_EQ(message([&] { decideur().accepter(a); }),
              QStringLiteral("Cette demande a expiré ou a déjà été traitée."));
    EXPECT_EQ(statut(d), "en_attente");
    // The same expired row can still be refused, so an old request can be closed but no longer
    // gives access.
    decideur().refuser(a);
    EXPECT_EQ(statut(d), "refusee");
}

TEST_F(DemandeAccesTest, UneDemandeNeSeDecideQuUneFois) {
    const DemandeEnCours d = envoyee();
    // Both deciders use this one copy, which still says the request is pending. The second is
    // turned away all the same, so the decision rests on the row as it stands in the database and
    // not on the copy.
    const DemandeAcces a = lue(d);
    decideur().accepter(a);
    // The other post that was looking at it at the same time, signed in as someone else.
    SessionDeTest moussa(3, {907});
    moussa.nom = QStringLiteral("Moussa");
    EXPECT_EQ(message([&] { decideur(&moussa).accepter(a); }),
              QStringLiteral("Cette demande a expiré ou a déjà été traitée."));
    EXPECT_EQ(message([&] { decideur(&moussa).refuser(a); }), QStringLiteral("Cette demande a déjà été traitée."));
    // The failed attempts have not overwritten the name of the session that decided first.
    EXPECT_EQ(valeur("SELECT decide_par FROM demandes_acces"), "Awa Diallo");
}

TEST_F(DemandeAccesTest, DeciderExigeLeDroitDeJumelageEtLeMotDePasseLocal) {
    const DemandeEnCours d = envoyee();
    const DemandeAcces a = lue(d);
    // It holds the same 907 as the other decider in the test above, who got past the check of the
    // right, so here it is the missing identity that makes it fail.
    SessionDeTest personne(std::nullopt, {907});
    for (const SessionUtilisateur* s :
         std::initializer_list<const SessionUtilisateur*>{nullptr, &caissier_, &personne}) {
        EXPECT_EQ(message([&] { decideur(s).accepter(a); }),
                  QStringLiteral("Vous n'êtes pas autorisé à jumeler des postes"));
        EXPECT_EQ(message([&] { decideur(s).refuser(a); }),
                  QStringLiteral("Vous n'êtes pas autorisé à jumeler des postes"));
        EXPECT_EQ(message([&] { decideur(s).nettoyer(); }),
                  QStringLiteral("Vous n'êtes pas autorisé à jumeler des postes"));
    }
    // The manager's session passes the check of the right, but with empty credentials there is no
    // password to encrypt, so accepter() stops before it touches the row.
    testsupport::PlacesMemoire vide;
    DemandeAccesService sansMotDePasse(db(), &gerant_, vide.credentials());
    EXPECT_EQ(message([&] { sansMotDePasse.accepter(a); }),
              QStringLiteral("Mot de passe local introuvable sur ce poste."));
    EXPECT_EQ(statut(d), "en_attente");
    // A service built for the asking side has no database to list from and says so with an error,
    // where an empty list would look like no requests.
    EXPECT_EQ(message([&] { nouveauPoste().demandesEnAttente(); }),
              QStringLiteral("DemandeAccesService créé sans DatabaseService"));
}

// One state of the row and what a single check must report for it; a null arrangement leaves the
// row as it was sent.
struct CasSuivi {
    const char* nom;
    const char* arrangement;  // run as root on the request's row (:p), or nothing
    EtatDemande attendu;
};

class SuiviTest : public DemandeAccesTest, public ::testing::WithParamInterface<CasSuivi> {};

TEST_P(SuiviTest, UneVerificationDitOuEnEstLaDemande) {
    DemandeEnCours d = envoyee();
    if (GetParam().arrangement) sql(QString::fromUtf8(GetParam().arrangement), {{"p", d.posteId}});
    const ResultatSuivi r = nouveauPoste().verifier(d);
    EXPECT_EQ(r.etat, GetParam().attendu) << r.message.toStdString();
    // None of these states may yield a password, not even the two where the row says acceptee.
    EXPECT_TRUE(r.motDePasse.isEmpty());
}

// A deleted row reads as expired. An accepted row without its password still counts as pending, so
// the follow-up would ask again. One whose ciphertext can't be decrypted, 4 characters where a
// real one has 344, gives injoignable.
INSTANTIATE_TEST_SUITE_P(
    Etats, SuiviTest,
    ::testing::Values(
        CasSuivi{"EnAttente", nullptr, EtatDemande::enAttente},
        CasSuivi{"Refusee", "UPDATE demandes_acces SET statut = 'refusee' WHERE poste_id = :p", EtatDemande::refusee},
        CasSuivi{"PlusDeTrenteMinutes",
                 "UPDATE demandes_acces SET created_at = NOW() - INTERVAL 31 MINUTE WHERE poste_id = :p",
                 EtatDemande::expiree},
        CasSuivi{"Supprimee", "DELETE FROM demandes_acces WHERE poste_id = :p", EtatDemande::expiree},
        CasSuivi{"AccepteeSansMotDePasse",
                 "UPDATE demandes_acces SET statut = 'acceptee', mdp_chiffre = '' WHERE poste_id = :p",
                 EtatDemande::enAttente},
        CasSuivi{"AccepteeIllisible",
                 "UPDATE demandes_acces SET statut = 'acceptee', mdp_chiffre = 'AAAA' WHERE poste_id = :p",
                 EtatDemande::injoignable}),
    [](const auto& i) { return std::string(i.param.nom); });

TEST_F(DemandeAccesTest, UneReponsePerdueALEnvoiNeFaitPasDeDoublon) {
    DemandeEnCours d = envoyee();
    // The check sends the request again because of this flag. The posteId is the same, so the
    // server must end with one row, and the flag is set again afterwards.
    d.envoyee = false;  // as if the answer of the insert had been lost
    const ResultatSuivi r = nouveauPoste().verifier(d);
    EXPECT_EQ(r.etat, EtatDemande::enAttente) << r.message.toStdString();
    EXPECT_TRUE(d.envoyee);
    EXPECT_EQ(compter("demandes_acces"), 1);
}

// One address sends at most 10 requests an hour: the pairing account cannot fill the table.
TEST_F(DemandeAccesTest, DixDemandesParSourceEtParHeure) {
    for (int i = 0; i < 10; ++i) envoyee(QStringLiteral("Caisse %1").arg(i));
    DemandeAccesService poste = nouveauPoste();
    DemandeEnCours onzieme = poste.preparer(QStringLiteral("127.0.0.1"), QStringLiteral("Caisse 11"));
    try {
        poste.envoyer(onzieme);
        ADD_FAILURE() << "onzième demande acceptée";
    } catch (const DbErreur& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Trop de demandes d'accès depuis ce poste")))
            << e.message().toStdString();
    }
    // A refused send leaves the request unsent, so the very same one can be sent again below
    // without preparing another.
    EXPECT_FALSE(onzieme.envoyee);
    EXPECT_EQ(compter("demandes_acces"), 10);
    // The requests of an hour ago no longer count.
    sql("UPDATE demandes_acces SET created_at = NOW() - INTERVAL 61 MINUTE");
    // The ten rows are now 61 minutes old and still in the table: it is their age that frees the
    // quota, not their removal.
    poste.envoyer(onzieme);
    EXPECT_TRUE(onzieme.envoyee);
}

TEST_F(DemandeAccesTest, UnServeurInjoignableDonneInjoignableEtRienNEstEnvoye) {
    DemandeAccesService poste = nouveauPoste();
    // Preparing needs no server, so it succeeds even for a host where nothing listens.
    DemandeEnCours d = poste.preparer(kHoteMort, "Caisse 2");
    journal::Capture journal;
    const ResultatSuivi r = poste.verifier(d);
    // verifier() turns the failed connection into a result and a journal line where envoyer()
    // would throw, so a follow-up can carry on after an outage.
    EXPECT_EQ(r.etat, EtatDemande::injoignable);
    EXPECT_FALSE(r.message.isEmpty());
    EXPECT_FALSE(d.envoyee);
    EXPECT_TRUE(journal.contient(QStringLiteral("DemandeAccesService.verifier error: ")));
}

TEST_F(DemandeAccesTest, ListesDesDemandesEtNettoyage) {
    QList<DemandeEnCours> d;
    for (int i = 0; i < 7; ++i) d << envoyee(QStringLiteral("Poste %1").arg(i));
    // Poste 0 is the oldest; 5 and 6 are older than 30 minutes, 6 more than a day; 4 was refused.
    for (int i = 0; i < 5; ++i) vieillir(d[i], QStringLiteral("%1 MINUTE").arg(10 - i));
    // The loop has given Poste 0 to 4 ages of 10, 9, 8, 7 and 6 minutes, so the newest comes last.
    vieillir(d[5], "40 MINUTE");
    vieillir(d[6], "2 DAY");
    decideur().refuser(lue(d[4]));
    sql("INSERT INTO demandes_acces (poste_id, nom_poste, plateforme, cle_publique, statut, created_at) "
        "VALUES ('ancienne', 'Ancienne', 'android', 'k', 'acceptee', NOW() - INTERVAL 3 DAY)");

    auto noms = [](const QList<DemandeAcces>& l) {
        QStringList n;
        for (const DemandeAcces& a : l) n << a.nomPoste;
        return n;
    };
    // Newest first: Poste 3 at 7 minutes down to Poste 0 at 10. Poste 4 is younger but has been
    // refused, and 5 and 6 have expired.
    EXPECT_EQ(noms(decideur().demandesEnAttente()), QStringList({"Poste 3", "Poste 2", "Poste 1", "Poste 0"}));
    EXPECT_EQ(noms(decideur().demandesEnAttente(2)), QStringList({"Poste 3", "Poste 2"}));
    // The history mixes decided requests with pending ones past their time, in the same order: 6
    // minutes, 40 minutes, 2 days, 3 days.
    EXPECT_EQ(noms(decideur().historique()), QStringList({"Poste 4", "Poste 5", "Poste 6", "Ancienne"}));

    // Expiry alone does not remove a request: Poste 5, pending for 40 minutes, survives, while
    // Poste 6 at 2 days goes.
    decideur().nettoyer();
    // Only the stale pending request goes; decided ones stay, however old.
    EXPECT_EQ(noms(decideur().historique()), QStringList({"Poste 4", "Poste 5", "Ancienne"}));
}

TEST_F(DemandeAccesTest, LaRechercheNeGardeQueLesServeursQuiAcceptentLeCompteDeJumelage) {
    auto reseau = std::make_shared<testsupport::ReseauFactice>();
    reseau->interfaces = {QStringLiteral("10.9.8.7")};
    // The three hosts answer the network search, but the first leads to a stopped server when a
    // connection is opened. An open port is therefore not enough to be listed.
    reseau->ouverts = {QStringLiteral("10.9.8.1"), QStringLiteral("10.9.8.2"), QStringLiteral("10.9.8.30")};
    auto deps = testsupport::dependancesDeTest();
    deps.reseau = reseau;
    DatabaseService base(deps);
    correspondances_->insert(QStringLiteral("10.9.8.1"), kHoteMort);
    correspondances_->insert(QStringLiteral("10.9.8.2"), QStringLiteral("127.0.0.1"));
    correspondances_->insert(QStringLiteral("10.9.8.30"), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(nouveauPoste().rechercherServeurs(base), QStringList({"10.9.8.2", "10.9.8.30"}));
}

struct Interdit {
    const char* nom;
    const char* requete;
};

class CompteJumelageTest : public AdmissionTest, public ::testing::WithParamInterface<Interdit> {};

TEST_P(CompteJumelageTest, NeTouchePasAuxTablesDirectement) {
    // The row gives the forbidden statements something to hit; the count at the end would show if
    // the DELETE had worked.
    sql("INSERT INTO demandes_acces (poste_id, nom_poste, plateforme, cle_publique) VALUES ('p1', 'Caisse 9', "
        "'windows', 'k')");
    std::unique_ptr<MysqlConnexion> c = acces().ouvrir(QStringLiteral("127.0.0.1"), 5000);
    try {
        c->executer(QString::fromUtf8(GetParam().requete));
        FAIL() << "le compte de jumelage a pu exécuter : " << GetParam().requete;
    } catch (const DbErreur& e) {
        // These are the server's refusals for lack of a right on a table, a column, a database or
        // a routine. Another error, such as a missing table, would fail the statement for the
        // wrong reason and must not pass.
        EXPECT_TRUE(e.code() == 1142 || e.code() == 1143 || e.code() == 1044 || e.code() == 1370)
            << e.message().toStdString();
    }
    EXPECT_EQ(compter("demandes_acces"), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Requetes, CompteJumelageTest,
    ::testing::Values(
        Interdit{"LireLesCodes", "SELECT * FROM pairing_codes"},
        Interdit{"LireLesDemandes", "SELECT * FROM demandes_acces"},
        Interdit{"AccepterSoiMeme", "UPDATE demandes_acces SET statut = 'acceptee'"},
        Interdit{"EffacerLesDemandes", "DELETE FROM demandes_acces"},
        Interdit{"EcrireUnCode",
                 "INSERT INTO pairing_codes (code_hash, mdp_chiffre, iv, expire_at) VALUES ('a','b','c',NOW())"},
        Interdit{"LireLesComptes", "SELECT * FROM utilisateurs"},
        Interdit{"CreerUneProcedure", "CREATE PROCEDURE p() SELECT * FROM demandes_acces"}),
    [](const auto& i) { return std::string(i.param.nom); });

// The account has no right on the table, so it reads through a procedure that asks for a posteId.
// An unknown one gives no row, and a known one gives only its own status, encrypted password and
// expiry.
TEST_F(AdmissionTest, LeCompteDeJumelageNeLitQueSaPropreDemande) {
    sql("INSERT INTO demandes_acces (poste_id, nom_poste, plateforme, cle_publique) VALUES ('autre', 'Caisse 9', "
        "'windows', 'k')");
    std::unique_ptr<MysqlConnexion> c = acces().ouvrir(QStringLiteral("127.0.0.1"), 5000);
    EXPECT_TRUE(c->executer("CALL demande_acces_lire(:p, 30)", {{"p", "inconnu"}}).lignes.isEmpty());
    const DbResultat r = c->executer("CALL demande_acces_lire(:p, 30)", {{"p", "autre"}});
    ASSERT_EQ(r.lignes.size(), 1);
    EXPECT_EQ(r.lignes.first().colonnes(), QStringList({"statut", "mdp_chiffre", "expiree"}));
    // A pattern is no key: the lookups are equalities.
    EXPECT_TRUE(c->executer("CALL demande_acces_lire(:p, 30)", {{"p", "%"}}).lignes.isEmpty());
    EXPECT_TRUE(c->executer("CALL pairing_code_lire(:h)", {{"h", "%"}}).lignes.isEmpty());
}

}  // namespace admission_test
