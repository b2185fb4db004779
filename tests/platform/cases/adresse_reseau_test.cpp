/*
 * Checks how the address shown for this computer is chosen, from the text of a network listing or
 * from a list of interfaces. Both routes prefer a private LAN address, fall back to another usable
 * one and give nothing when just loopback or virtual entries remain. The last test joins them
 * through resoudre, with its sources replaced by lambdas: a configured address that is not this
 * computer is kept, otherwise the text is tried before the interfaces, and the configured address
 * is the last resort.
 */
#include "platform/adresse_reseau.h"

#include <gtest/gtest.h>

using adresse_reseau::Interface;

namespace adresse_reseau_test {

struct CasTexte {
    const char* nom;
    const char* sortie;
    const char* attendue;  // nullptr: none
};

class ExtractionTexteTest : public ::testing::TestWithParam<CasTexte> {};

// An absent result is tested on its own, since value_or would make it look like an empty address.
TEST_P(ExtractionTexteTest, PremiereAdresseLanSinonLaPremiereAutre) {
    const auto a = adresse_reseau::extraireDepuisTexte(QString::fromUtf8(GetParam().sortie));
    if (!GetParam().attendue)
        EXPECT_FALSE(a) << a->toStdString();
    else
        EXPECT_EQ(a.value_or(QString()), QString::fromUtf8(GetParam().attendue));
}

INSTANTIATE_TEST_SUITE_P(
    Sorties, ExtractionTexteTest,
    ::testing::Values(
        CasTexte{"VirtualBoxPuisLan",
                 "Carte Ethernet VirtualBox Host-Only Network :\r\n   Adresse IPv4. . . . . . . . . . . . . .: "
                 "192.168.56.1\r\n"
                 "Carte réseau sans fil Wi-Fi :\r\n   Adresse IPv4. . . . . . . . . . . . . .: 192.168.1.20\r\n",
                 "192.168.1.20"},
        CasTexte{"ConteneurEtDix",
                 "   IPv4 Address. . . . . . . . . . . : 172.17.0.1\n   IPv4 Address. . . . : 10.0.0.5\n", "10.0.0.5"},
        CasTexte{"SeulementPublique", "   IPv4 Address. . . . . . . . . . . : 100.64.1.2\n", "100.64.1.2"},
        CasTexte{"PubliqueAvantLan", "IPv4 Address: 100.64.1.2\nipv4 address : 172.20.3.4\n", "172.20.3.4"},
        CasTexte{"HorsPlagePrivee", "IPv4 Address: 172.32.0.1\n", "172.32.0.1"},
        CasTexte{"BoucleSeule", "IPv4 Address: 127.0.0.1\n", nullptr},
        CasTexte{"Rien", "Windows IP Configuration\n", nullptr}),
    [](const auto& i) { return std::string(i.param.nom); });

TEST(AdresseReseau, AdressesLanEtSousReseauxExclus) {
    // The 172 range runs from 172.16 to 172.31, so both ends are tested here and 172.15 and 172.32
    // below, next to texts that do not have four numeric parts.
    for (const char* a : {"192.168.0.1", "10.1.2.3", "172.16.0.1", "172.31.255.1"})
        EXPECT_TRUE(adresse_reseau::estAdresseLan(a)) << a;
    for (const char* a : {"172.15.0.1", "172.32.0.1", "100.64.1.2", "192.168.1", "10.0.0.1.5", "172.x.0.1"})
        EXPECT_FALSE(adresse_reseau::estAdresseLan(a)) << a;
    // These are private addresses too, so the range test alone would let them through; they need
    // this separate exclusion.
    for (const char* a : {"192.168.56.1", "192.168.99.100", "192.168.137.1", "172.17.0.2"})
        EXPECT_TRUE(adresse_reseau::sousReseauExclu(a)) << a;
    EXPECT_FALSE(adresse_reseau::sousReseauExclu("192.168.5.1"));
}

TEST(AdresseReseau, LesInterfacesVirtuellesSontIgnorees) {
    // Ordered so that cutting the end of the list removes the best choice first: wlp2s0 holds an
    // excluded address and then a LAN one, eth0 an IPv6 address and then a fallback, and the first
    // four are loopback or virtual.
    const QList<Interface> interfaces{
        {"lo", {"127.0.0.1"}, true},
        {"docker0", {"172.18.0.1"}, false},
        {"vboxnet0", {"192.168.57.1"}, false},
        {"tailscale0", {"100.101.102.103"}, false},
        {"eth0", {"fe80::1", "100.64.1.2"}, false},
        {"wlp2s0", {"192.168.56.3", "192.168.1.20"}, false},
    };
    EXPECT_EQ(adresse_reseau::choisirDepuisInterfaces(interfaces), QStringLiteral("192.168.1.20"));
    EXPECT_EQ(adresse_reseau::choisirDepuisInterfaces(interfaces.mid(0, 5)), QStringLiteral("100.64.1.2"));
    EXPECT_FALSE(adresse_reseau::choisirDepuisInterfaces(interfaces.mid(0, 4)));
}

TEST(AdresseReseau, ResolutionDeLAdresseAffichee) {
    int listages = 0;
    adresse_reseau::Sources sources;
    sources.interfaces = [&] {
        ++listages;
        return QList<Interface>{{"eth0", {"10.0.0.5"}, false}};
    };
    // A configured address other than this computer is shown as it is, without looking further.
    EXPECT_EQ(adresse_reseau::resoudre("192.168.1.7", sources), "192.168.1.7");
    // The interfaces were not listed at all, which the returned address alone would not show.
    EXPECT_EQ(listages, 0);
    EXPECT_EQ(adresse_reseau::resoudre("127.0.0.1", sources), "10.0.0.5");
    // Spaces and capitals around localhost do not matter.
    EXPECT_EQ(adresse_reseau::resoudre(" LocalHost ", sources), "10.0.0.5");
    // The text listing comes first when there is one.
    sources.texte = [] { return std::optional<QString>("IPv4 Address: 192.168.1.20\n"); };
    EXPECT_EQ(adresse_reseau::resoudre("127.0.0.1", sources), "192.168.1.20");
    // Nothing anywhere: the configured address.
    sources.texte = [] { return std::optional<QString>(); };
    sources.interfaces = [] { return QList<Interface>{{"lo", {"127.0.0.1"}, true}}; };
    EXPECT_EQ(adresse_reseau::resoudre("127.0.0.1", sources), "127.0.0.1");
    // The return type is written out because a body that merely throws would be deduced as void.
    // The exception must not leave resoudre.
    sources.interfaces = []() -> QList<Interface> { throw std::runtime_error("pas d'interfaces"); };
    EXPECT_EQ(adresse_reseau::resoudre("127.0.0.1", sources), "127.0.0.1");
}

}  // namespace adresse_reseau_test
