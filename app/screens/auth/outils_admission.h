#pragma once
// What the admission dialogs of a new post reach beyond the screen: the pairing account's connections,
// the post's password places, the key maker, the follow-up pace, the computer's name and the clock. The
// defaults are the post's own; the clock is the caller's; tests give theirs.

#include "services/commun/credentials_service.h"
#include "services/auth/demande_acces_service.h"

#include <QString>

#include <functional>

class Horloge;

struct OutilsAdmission {
    AccesJumelage acces{};
    CredentialsService credentials{};
    std::function<crypto::CleRsaPrivee()> genererCles{};  // empty: 2048-bit RSA
    int intervalleSuiviMs = DemandeAccesService::kIntervalleSuiviMs;
    std::function<QString()> nomMachine{};  // empty: the computer's host name
    const Horloge& horloge;                 // this post's local time, against a code's expiry

    DemandeAccesService::Dependances dependances() const {
        DemandeAccesService::Dependances d;
        d.acces = acces;
        d.genererCles = genererCles;
        d.intervalleSuiviMs = intervalleSuiviMs;
        return d;
    }
};
