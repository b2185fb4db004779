#pragma once
// Attaches an input filter of core/utils/filtres_saisie.h to a text field: every edit goes through it.
//
//   attacherFiltre(champMontant, MontantFormatter{});
//   const Montant v = Montant::lireChiffres(champMontant->text());

#include "core/utils/filtres_saisie.h"

#include <QLineEdit>

#include <functional>

using FiltreSaisie = std::function<ValeurSaisie(const ValeurSaisie& ancienne, const ValeurSaisie& nouvelle)>;

void attacherFiltre(QLineEdit* champ, FiltreSaisie filtre);

template <class F>
void attacherFiltre(QLineEdit* champ, F filtre) requires requires(const F& f, const ValeurSaisie& v) {
    f.filtrer(v, v);
}
{
    attacherFiltre(
        champ, FiltreSaisie([filtre](const ValeurSaisie& a, const ValeurSaisie& n) { return filtre.filtrer(a, n); }));
}
