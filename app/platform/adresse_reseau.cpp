/*
 * Finds an IPv4 address that other posts can reach when the configured one is only local. A text
 * listing is tried first if a source supplies one, then the network interfaces; both paths drop
 * loopback and virtual subnets and hand what is left to the same chooser, which prefers a private
 * LAN address. When nothing suits, or a standard exception is raised on the way, the configured
 * address is returned.
 */
#include "platform/adresse_reseau.h"

#include "platform/journal.h"

#include <QHostAddress>
#include <QNetworkInterface>
#include <QRegularExpression>

namespace adresse_reseau {

namespace interne {

bool interfaceExclue(const QString& nom) {
    static const QStringList motifs{
        QStringLiteral("virtualbox"), QStringLiteral("vboxnet"),   QStringLiteral("vmware"),
        QStringLiteral("vethernet"),  QStringLiteral("hyper-v"),   QStringLiteral("docker"),
        QStringLiteral("wsl"),        QStringLiteral("tap"),       QStringLiteral("tailscale"),
        QStringLiteral("vpn"),        QStringLiteral("bluetooth"), QStringLiteral("npcap"),
        QStringLiteral("loopback")};
    // The patterns are lower case and matched anywhere in the name, so "VMware Network Adapter
    // VMnet8" is excluded by "vmware". A new pattern must be written in lower case.
    const QString n = nom.toLower();
    for (const QString& m : motifs)
        if (n.contains(m)) return true;
    return false;
}

bool estIPv4(const QString& a) {
    // Tests the shape only, four groups of one to three digits; the range of each group is not
    // looked at. IPv6 text fails here.
    static const QRegularExpression re(QStringLiteral("^[0-9]{1,3}(\\.[0-9]{1,3}){3}$"));
    return re.match(a).hasMatch();
}

// First LAN address, else first other one.
struct Choix {
    std::optional<QString> lan;
    std::optional<QString> autre;
    void proposer(const QString& a) {
        if (estAdresseLan(a)) {
            if (!lan) lan = a;
        } else if (!autre) {
            autre = a;
        }
    }
    std::optional<QString> resultat() const { return lan ? lan : autre; }
};

}  // namespace interne

bool sousReseauExclu(const QString& a) {
    for (const char* p : {"192.168.56.", "192.168.99.", "192.168.137.", "172.17."})
        if (a.startsWith(QLatin1String(p))) return true;
    return false;
}

bool estAdresseLan(const QString& a) {
    const QStringList parties = a.split(u'.');
    if (parties.size() != 4) return false;
    if (a.startsWith(QLatin1String("192.168.")) || a.startsWith(QLatin1String("10."))) return true;
    bool ok = false;
    const int second = parties[1].toInt(&ok);
    return parties[0] == u"172" && ok && second >= 16 && second <= 31;
}

std::optional<QString> extraireDepuisTexte(const QString& sortie) {
    static const QRegularExpression re(QStringLiteral("IPv4[^:]*:\\s*([0-9]{1,3}(?:\\.[0-9]{1,3}){3})"),
                                       QRegularExpression::CaseInsensitiveOption);
    interne::Choix choix;
    for (const QString& ligne : sortie.split(u'\n')) {
        const QRegularExpressionMatch m = re.match(ligne);
        if (!m.hasMatch()) continue;
        const QString a = m.captured(1);
        if (a == u"127.0.0.1" || sousReseauExclu(a)) continue;
        choix.proposer(a);
    }
    return choix.resultat();
}

std::optional<QString> choisirDepuisInterfaces(const QList<Interface>& interfaces) {
    interne::Choix choix;
    for (const Interface& i : interfaces) {
        if (interne::interfaceExclue(i.nom)) continue;
        for (const QString& a : i.adresses) {
            if (!interne::estIPv4(a) || a.startsWith(QLatin1String("127.")) || i.boucle || sousReseauExclu(a)) continue;
            choix.proposer(a);
        }
    }
    return choix.resultat();
}

QList<Interface> interfacesSysteme() {
    QList<Interface> liste;
    for (const QNetworkInterface& n : QNetworkInterface::allInterfaces()) {
        Interface i;
        // Either name may carry the kind of the interface.
        i.nom = n.name() + u' ' + n.humanReadableName();
        i.boucle = n.flags().testFlag(QNetworkInterface::IsLoopBack);
        for (const QNetworkAddressEntry& e : n.addressEntries())
            if (e.ip().protocol() == QAbstractSocket::IPv4Protocol) i.adresses << e.ip().toString();
        liste << i;
    }
    return liste;
}

QString resoudre(const QString& configuree, const Sources& sources) {
    const QString c = configuree.trimmed().toLower();
    // Only these two spellings count as local. Any other value goes back exactly as configured,
    // without the trimming and lower-casing used for the comparison.
    if (c != u"127.0.0.1" && c != u"localhost") return configuree;
    try {
        // An unset function must not be called, hence the test. A listing that is absent or holds
        // no usable address falls through to the interfaces.
        if (sources.texte) {
            if (const auto texte = sources.texte())
                if (const auto a = extraireDepuisTexte(*texte)) return *a;
        }
        const QList<Interface> interfaces = sources.interfaces ? sources.interfaces() : interfacesSysteme();
        if (const auto a = choisirDepuisInterfaces(interfaces)) return *a;
    } catch (const std::exception& e) {
        // Shown at worst as configured.
        journal::erreur("adresseReseau.resoudre", e);
    }
    return configuree;
}

}  // namespace adresse_reseau
