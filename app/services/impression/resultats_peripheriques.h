#pragma once
// What the printer, the scale, the weighed-article labels and the payment terminal answer. Device
// operations never throw: every failure is one of these records with `ok` false and its French
// message.

#include "platform/montant.h"

#include <QString>

#include <optional>

// A print, drawer or display operation: nothing on success, else the text to show.
using ResultatImpression = std::optional<QString>;

// A reading of the scale. `ok` true always carries `poids` (as sent, in the unit of the settings).
struct ResultatBalance {
    QString message;
    bool ok = false;
    std::optional<Quantite> poids = std::nullopt;
};

// The scale test: the reading reduced to its message and flag.
struct ResultatTestBalance {
    QString message;
    bool ok = false;
};

// A weighed-article label: the product's scale code (leading zeros kept) and the value printed on
// the label (grams or an amount, as the settings say).
struct EtiquettePesee {
    QString code;
    qint64 valeur = 0;
    bool operator==(const EtiquettePesee&) const = default;
};

// The payment terminal's answer. The sale counts the payment as accepted only when `approuve` and
// `ok` are both true; `ok` false is every failure and every reply that is not understood.
struct ResultatTpe {
    bool approuve = false;
    QString message;
    bool ok = false;
};

// A Bluetooth device paired with the machine.
struct AppareilBluetooth {
    QString nom;
    QString adresse;  // MAC address
    bool operator==(const AppareilBluetooth&) const = default;
};
