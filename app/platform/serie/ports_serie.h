#pragma once
// The serial devices of this machine, read from the kernel's device tree (/sys/class/tty) as
// libserialport lists them: every tty with a device behind it, except the built-in UARTs that
// have no hardware (type 0). USB devices carry their maker and product strings. The root of the
// tree can be replaced, so that tests describe a machine of their own.

#include <QList>
#include <QString>

namespace serie {

struct PortSerie {
    QString nom;          // device path, "/dev/ttyUSB0"
    QString description;  // the USB product, else the device's name
    QString fabricant;    // USB maker, "" when none
    QString produit;      // USB product, "" when none
    bool usb = false;

    // What a device list shows: "Ingenico Move/5000 (/dev/ttyACM0)".
    QString libelle() const;
};

QList<PortSerie> listerPortsSerie();

// "/sys" unless replaced; an empty text gives "/sys" back.
QString racineSysteme();
void definirRacineSysteme(const QString& racine);

// Only a port of the list, or an existing character device, may be opened: a setting can never
// make the program open a plain file or anything else. `erreur` receives the French reason.
bool portSerieOuvrable(const QString& nom, QString* erreur = nullptr);

}  // namespace serie
