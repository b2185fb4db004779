/*
 * Exercises the print queue against a real database: jobs are queued under a chosen login, read
 * back by group of kinds, marked printed or failed, removed and purged. The fixture creates a new
 * service for each call, so what a test reads back has gone through the file_impression table.
 * Times are moved by SQL after the service has written them, since ordering, the fifty-job limit
 * and the purge all depend on them. The last cases need no table: they check how a raw row becomes
 * a job, and the label of each kind.
 */
#include "../../services/cases/session_de_test.h"
#include "models/file_impression.h"
#include "platform/erreurs.h"
#include "services/commun/database_service.h"
#include "services/commun/droits_session.h"
#include "services/impression/file_impression_service.h"
#include "support/db/base_de_test.h"

#include <gtest/gtest.h>

namespace {

// The queue's user: a login of one's choice (the job's origin), the queue's right.
class SessionFile : public SessionDeTest {
public:
    // The queue's right is granted by default; a test can pass another set.
    SessionFile(std::optional<qint64> id, QString login, QSet<int> droits = {codeDroit(Droit::fileImpression)})
        : SessionDeTest(id, std::move(droits)), login_(std::move(login)) {}
    QString login() const override { return login_; }

private:
    QString login_;
};

// Keeps one default user, number 7 with login "caisse1", for the calls where the origin does not
// matter; enfiler opens its own session so that a test can choose the login.
class FileImpression : public testsupport::BaseDeDonneesTest {
protected:
    FileImpressionService file() { return FileImpressionService(db(), session_); }
    // Queues a job of 2500 and returns its id. The assignment sits inside the no-throw check, so a
    // refusal is reported as a test failure and the id stays 0 instead of ending the test with an
    // exception.
    qint64 enfiler(const QString& type, qint64 folio = 1, const QString& client = QStringLiteral("Awa"),
                   const QString& login = QStringLiteral("caisse1")) {
        const SessionFile session(7, login);
        qint64 id = 0;
        EXPECT_NO_THROW(id = FileImpressionService(db(), session).enfiler(type, folio, client, Montant::unites(2500)));
        return id;
    }
    SessionFile session_{7, QStringLiteral("caisse1")};
    // Moves a job's times, as the server clock would have them.
    void dater(qint64 id, const QString& colonne, int joursAvant) {
        // A column name cannot be a bound value, so it is put into the text with arg(); callers
        // pass literal names. The days and the id are bound. The date is computed by the server,
        // so it is on the same clock as its NOW().
        sql(QStringLiteral("UPDATE file_impression SET %1 = NOW() - INTERVAL :j DAY WHERE id = :id").arg(colonne),
            {{QStringLiteral("j"), joursAvant}, {QStringLiteral("id"), id}});
    }
};

TEST_F(FileImpression, UnTravailRevientAvecSesValeursEtSesDefauts) {
    const qint64 a = enfiler(QStringLiteral("ticket_vente"), 42);
    // This user has no login and the next job no client name, which brings out the defaults.
    const SessionFile sansLogin(8, QString());
    ASSERT_NO_THROW(
        FileImpressionService(db(), sansLogin).enfiler(QStringLiteral("avoir"), 3, QString(), Montant::unites(500)));
    const QList<FileImpressionJob> jobs = file().getAImprimer(FileImpressionJob::typesTickets());
    ASSERT_EQ(jobs.size(), 2);
    EXPECT_EQ(jobs[0].id, a);
    EXPECT_EQ(jobs[0].folioId, 42);
    EXPECT_EQ(jobs[0].clientNom, u"Awa");
    EXPECT_EQ(jobs[0].posteOrigine, u"caisse1");
    EXPECT_EQ(jobs[0].montantTotal, Montant::unites(2500));
    EXPECT_FALSE(jobs[0].imprimeAt);
    EXPECT_FALSE(jobs[0].erreur);
    // The default client name is given on reading: the query below shows that the column itself
    // holds NULL, as does the origin.
    EXPECT_EQ(jobs[1].clientNom, u"Client de passage");
    EXPECT_TRUE(jobs[1].posteOrigine.isEmpty());
    EXPECT_EQ(valeur(QStringLiteral("SELECT COUNT(*) FROM file_impression WHERE client_nom_cache IS NULL AND "
                                    "poste_origine IS NULL AND cree_par = 8")),
              u"1");
}

TEST_F(FileImpression, LesGroupesSeLisentSeparementLePlusAncienDabord) {
    const qint64 avoir = enfiler(QStringLiteral("avoir"));
    const qint64 facture = enfiler(QStringLiteral("facture_a4a5"));
    const qint64 bon = enfiler(QStringLiteral("bon_commande"));
    // A kind outside both groups: it is stored, yet neither reading below may return it.
    enfiler(QStringLiteral("inconnu"));
    // A day's gap puts this job first by age, without relying on the tiny interval between
    // insertions.
    dater(avoir, QStringLiteral("created_at"), 1);
    auto ids = [](const QList<FileImpressionJob>& l) {
        QList<qint64> r;
        for (const auto& j : l) r << j.id;
        return r;
    };
    EXPECT_EQ(ids(file().getAImprimer(FileImpressionJob::typesTickets())), (QList<qint64>{avoir, bon}));
    EXPECT_EQ(ids(file().getAImprimer(FileImpressionJob::typesDocuments())), (QList<qint64>{facture}));
    // An empty list of kinds returns no job, rather than the whole queue.
    EXPECT_TRUE(file().getAImprimer({}).isEmpty());
}

TEST_F(FileImpression, UneErreurResteEnAttenteEtUnSuccesLEfface) {
    const qint64 id = enfiler(QStringLiteral("ticket_vente"));
    // 300 characters go in and the first 250 are kept, so a long printer message is cut and not
    // refused. A failed job stays among those to print, ready for another try.
    file().marquerErreur(id, QString(300, u'x'));
    auto jobs = file().getAImprimer(FileImpressionJob::typesTickets());
    ASSERT_EQ(jobs.size(), 1);
    EXPECT_EQ(jobs[0].erreur.value_or(QString()), QString(250, u'x'));
    // Success does three things at once: it takes the job out of the waiting list, sets its print
    // time and clears the earlier error.
    file().marquerImprime(id);
    EXPECT_TRUE(file().getAImprimer(FileImpressionJob::typesTickets()).isEmpty());
    jobs = file().getImprimees(FileImpressionJob::typesTickets());
    ASSERT_EQ(jobs.size(), 1);
    EXPECT_TRUE(jobs[0].imprimeAt);
    EXPECT_FALSE(jobs[0].erreur);
}

// The two kinds alternate to show that the limit of fifty covers the group as a whole and not each
// kind.
TEST_F(FileImpression, AuPlusCinquanteImprimesLeDernierEnTete) {
    QList<qint64> ids;
    for (int i = 0; i < 52; ++i) {
        const qint64 id = enfiler(i % 2 ? QStringLiteral("retour") : QStringLiteral("ticket_vente"));
        file().marquerImprime(id);
        // Marked in a quick loop, the jobs would have nearly equal times. Here job 0 is 100
        // minutes old and job 51 is 49, so each is one minute newer than the one before.
        sql(QStringLiteral("UPDATE file_impression SET imprime_at = NOW() - INTERVAL :m MINUTE WHERE id = :id"),
            {{QStringLiteral("m"), 100 - i}, {QStringLiteral("id"), id}});
        ids << id;
    }
    const auto jobs = file().getImprimees(FileImpressionJob::typesTickets());
    ASSERT_EQ(jobs.size(), 50);
    EXPECT_EQ(jobs.first().id, ids.last());
    // Of 52 jobs the two oldest, 0 and 1, are left out; the last one returned is job 2, printed 98
    // minutes ago.
    EXPECT_EQ(jobs.last().id, ids[2]);
}

TEST_F(FileImpression, LaPurgeNeGardeQueLesRecentsEtLesEnAttente) {
    const qint64 vieux = enfiler(QStringLiteral("ticket_vente"));
    const qint64 recent = enfiler(QStringLiteral("ticket_vente"));
    const qint64 attente = enfiler(QStringLiteral("ticket_vente"));
    // Marking comes before the dates are moved, because it sets imprime_at itself and would
    // overwrite the older time.
    file().marquerImprime(vieux);
    file().marquerImprime(recent);
    dater(vieux, QStringLiteral("imprime_at"), 8);
    dater(recent, QStringLiteral("imprime_at"), 6);
    // Waiting for 30 days, far longer than the purged job, but never printed: age alone must not
    // remove it.
    dater(attente, QStringLiteral("created_at"), 30);
    file().purgerAnciens();
    // Printed 8 days ago, the job goes; the one printed 6 days ago stays, so the limit lies
    // between the two.
    EXPECT_EQ(compter(QStringLiteral("file_impression"), QStringLiteral("id = :id"), {{QStringLiteral("id"), vieux}}),
              0);
    EXPECT_EQ(compter(QStringLiteral("file_impression"), QStringLiteral("id IN (:a, :b)"),
                      {{QStringLiteral("a"), recent}, {QStringLiteral("b"), attente}}),
              2);
}

// A job another post removed first is refused with its sentence; the other jobs stay.
TEST_F(FileImpression, UnTravailDejaRetireEstRefuse) {
    const qint64 retire = enfiler(QStringLiteral("ticket_vente"));
    enfiler(QStringLiteral("ticket_vente"));
    ASSERT_NO_THROW(file().supprimer(retire));
    try {
        file().supprimer(retire);
        // Reached only if the second removal goes through without an exception. Another type of
        // exception is not caught here and fails the test as well.
        ADD_FAILURE() << "retiré deux fois";
    } catch (const ErreurMetier& e) {
        EXPECT_EQ(e.message(), u"Ce document n'est plus dans la file d'impression.");
    }
    EXPECT_EQ(compter(QStringLiteral("file_impression")), 1);
}

// Kinds holding a quote, a bracket or a comment stay data: they match only themselves.
TEST_F(FileImpression, LesTypesPieges) {
    // Pasted into a quoted SQL list, this text would close the list and add a condition that is
    // true for every row, so the ordinary ticket would come back too. Getting a single job shows
    // that it was compared as a value.
    const QString piege = QStringLiteral("x') OR ('1'='1");
    const qint64 id = enfiler(piege);
    enfiler(QStringLiteral("ticket_vente"));
    const auto jobs = file().getAImprimer({piege, QStringLiteral("a'b"), QStringLiteral("c) -- d")});
    ASSERT_EQ(jobs.size(), 1);
    EXPECT_EQ(jobs[0].id, id);
    EXPECT_EQ(jobs[0].typeDocument, piege);
    EXPECT_EQ(compter(QStringLiteral("file_impression")), 2);
}

TEST_F(FileImpression, UneLigneAuNumeroIllisibleVideLaLecture) {
    // The id is the one field that cannot fall back on a default: if it is not a number, the row
    // is refused with an exception.
    EXPECT_THROW(FileImpressionJob::fromJson(DbLigne::depuis({{QStringLiteral("id"), QStringLiteral("abc")}})),
                 ErreurMetier);
    // With a readable id, the other fields get defaults: a missing kind becomes a ticket, an empty
    // error counts as none, and a bad print date leaves the job unprinted.
    const FileImpressionJob j =
        FileImpressionJob::fromJson(DbLigne::depuis({{QStringLiteral("id"), QStringLiteral("5")},
                                                     {QStringLiteral("erreur"), QString()},
                                                     {QStringLiteral("imprime_at"), QStringLiteral("pas une date")}}));
    EXPECT_EQ(j.typeDocument, u"ticket_vente");
    EXPECT_EQ(j.clientNom, u"Client de passage");
    EXPECT_FALSE(j.erreur);
    EXPECT_FALSE(j.imprimeAt);
    EXPECT_FALSE(j.createdAt.isValid());
}

// One kind as stored, the label shown for it, and whether sansLignes() is expected to be true for
// it.
struct CasType {
    const char* type;
    const char* libelle;
    bool sansLignes;
};
class TypesDeTravail : public ::testing::TestWithParam<CasType> {};
TEST_P(TypesDeTravail, LibelleEtDetail) {
    FileImpressionJob j;
    j.typeDocument = QString::fromLatin1(GetParam().type);
    EXPECT_EQ(j.libelleType(), QString::fromUtf8(GetParam().libelle));
    EXPECT_EQ(j.sansLignes(), GetParam().sansLignes);
}
// The last case is an unknown kind: it takes the label and the flag of a sale ticket. A new kind
// therefore needs its own case here, or a forgotten label would pass unnoticed as "Ticket".
INSTANTIATE_TEST_SUITE_P(
    Types, TypesDeTravail,
    ::testing::Values(CasType{"ticket_vente", "Ticket", false}, CasType{"bon_commande", "Bon de commande", false},
                      CasType{"retour", "Retour", true}, CasType{"avoir", "Avoir", true},
                      CasType{"echange", "Échange", true}, CasType{"arret_caisse_ticket", "Arrêt de caisse", true},
                      CasType{"consignation", "Consignation", true}, CasType{"deconsignation", "Déconsignation", true},
                      CasType{"echange_boisson", "Échange boisson", true}, CasType{"facture_a4a5", "Facture", false},
                      CasType{"arret_caisse_pdf", "Arrêt de caisse (A4/A5)", true}, CasType{"autre", "Ticket", false}),
    [](const auto& i) { return std::string(i.param.type); });

}  // namespace
