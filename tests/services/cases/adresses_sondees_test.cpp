/*
 * Checks which addresses DatabaseService probes when it looks for a server with its port open, and
 * in what order. A Sondage feeds a fake network and a preferred host to the service;
 * adressesAvecPortOuvert() then runs the search and the fake keeps the batches it was asked for.
 * The helpers read those batches back, so they have content once the search has run.
 */
#include "services/commun/database_service.h"

#include "platform/preferences.h"
#include "support/db/services_factices.h"

#include <gtest/gtest.h>

using testsupport::ReseauFactice;

namespace {

// A service that knows its host from the preferences and has no password: it never connects.
struct Sondage {
    std::shared_ptr<ReseauFactice> reseau = std::make_shared<ReseauFactice>();
    std::unique_ptr<DatabaseService> service;
    // The host preference has to be in place before init() and is removed afterwards, so that it
    // doesn't leak into other tests. The service keeps the host it has read.
    Sondage(const QStringList& interfaces, const QString& hote, const QStringList& ouverts = {}) {
        reseau->interfaces = interfaces;
        reseau->ouverts = ouverts;
        auto d = testsupport::dependancesDeTest();
        d.reseau = reseau;
        preferences::ecrire(QStringLiteral("server_host"), hote);
        service = std::make_unique<DatabaseService>(d);
        service->init(std::nullopt);
        preferences::supprimer(QStringLiteral("server_host"));
    }
    QStringList candidats() const {
        QStringList tous;
        for (const QStringList& lot : reseau->lots()) tous += lot;
        return tous;
    }
    QStringList prefixes() const {
        QStringList p;
        for (const QString& c : candidats()) {
            const QString prefixe = c.section(u'.', 0, 2);
            if (!p.contains(prefixe)) p << prefixe;
        }
        return p;
    }
};

}  // namespace

TEST(AdressesSondees, LeReseauDuServeurPasseEnPremierPuisLesAutresParLots) {
    Sondage s({"192.168.1.20", "10.0.0.5"}, "10.0.0.7", {"192.168.1.9", "10.0.0.200", "10.0.0.3"});
    // Results follow probing order, not the order in which the fake lists its open addresses.
    EXPECT_EQ(s.service->adressesAvecPortOuvert(), QStringList({"10.0.0.3", "10.0.0.200", "192.168.1.9"}));
    const QStringList c = s.candidats();
    ASSERT_EQ(c.size(), 2 * 254);
    EXPECT_EQ(c.first(), "10.0.0.1");
    EXPECT_EQ(c[253], "10.0.0.254");
    EXPECT_EQ(c[254], "192.168.1.1");
    EXPECT_EQ(c.last(), "192.168.1.254");
    QList<qsizetype> tailles;
    for (const QStringList& lot : s.reseau->lots()) tailles << lot.size();
    // 508 addresses make 7 × 64 + 60. The fourth batch straddles both networks, with 62 addresses
    // of the first and 2 of the second.
    EXPECT_EQ(tailles, QList<qsizetype>({64, 64, 64, 64, 64, 64, 64, 60}));  // one run of batches over all
}

struct CasPrefixes {
    const char* nom;
    QStringList interfaces;
    const char* hote;
    QStringList attendus;
};

class PrefixesSondes : public ::testing::TestWithParam<CasPrefixes> {};

TEST_P(PrefixesSondes, SeulsLesReseauxPrivesIPv4) {
    Sondage s(GetParam().interfaces, QString::fromUtf8(GetParam().hote));
    s.service->adressesAvecPortOuvert();
    EXPECT_EQ(s.prefixes(), GetParam().attendus);
}

// 172.15 and 172.32 sit just outside the private range 172.16 to 172.31. A host whose network is
// on no interface adds nothing. In the last case the host's network moves to the front before the
// cut to four, so 10.0.4 is the one dropped.
INSTANTIATE_TEST_SUITE_P(
    Cas, PrefixesSondes,
    ::testing::Values(
        CasPrefixes{"hors_plages",
                    {"8.8.8.8", "172.32.0.1", "172.15.9.9", "169.254.3.4", "127.0.0.1", "192.169.1.1", "fe80::1",
                     "::ffff:10.0.0.1", "10.0.0", "10.a.0.1"},
                    "10.0.0.7",
                    {}},
        CasPrefixes{"bornes_172", {"172.16.0.1", "172.31.255.1"}, "192.168.0.2", {"172.16.0", "172.31.255"}},
        CasPrefixes{
            "doublons_une_fois", {"10.1.2.3", "10.1.2.4", "192.168.5.1", "10.1.2.9"}, "", {"10.1.2", "192.168.5"}},
        CasPrefixes{"hote_hors_liste", {"10.1.2.3", "192.168.5.1"}, "192.168.9.9", {"10.1.2", "192.168.5"}},
        CasPrefixes{"quatre_au_plus",
                    {"10.0.1.1", "10.0.2.1", "10.0.3.1", "10.0.4.1", "10.0.5.1"},
                    "10.0.5.40",
                    {"10.0.5", "10.0.1", "10.0.2", "10.0.3"}}),
    [](const auto& i) { return std::string(i.param.nom); });
