#pragma once
// The address under which new posts reach this server: the configured one when it is not local,
// else the best IPv4 address of this computer's own network interfaces (a private LAN address first;
// virtual, VPN and container interfaces and their usual subnets left out). Also reads the same from
// the text of an interface listing ("IPv4 … : a.b.c.d" lines, English or French).

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace adresse_reseau {

struct Interface {
    QString nom;
    QStringList adresses;  // IPv4 first-class; other entries are skipped
    bool boucle = false;   // the loopback interface
};

// "192.168.56.", "192.168.99.", "192.168.137." or "172.17." (virtual machines, sharing, containers).
bool sousReseauExclu(const QString& adresse);
// Four parts; 192.168.x.x, 10.x.x.x or 172.16-31.x.x.
bool estAdresseLan(const QString& adresse);
// The first LAN address of the listing's IPv4 lines, else the first other one.
std::optional<QString> extraireDepuisTexte(const QString& sortie);
std::optional<QString> choisirDepuisInterfaces(const QList<Interface>& interfaces);
// This computer's interfaces (QNetworkInterface).
QList<Interface> interfacesSysteme();

struct Sources {
    std::function<std::optional<QString>()> texte;  // a text listing; empty: none
    std::function<QList<Interface>()> interfaces;   // default: interfacesSysteme
};
// Never fails: at worst the configured address as given.
QString resoudre(const QString& configuree, const Sources& sources = {});

}  // namespace adresse_reseau
