#pragma once
// The pieces the device pages are made of: their pictograms, columns and sections, switch rows, radio
// groups and list rows.

#include "core/widgets/icones.h"
#include "screens/parametres/composants_parametres.h"
#include "screens/parametres/controles_peripheriques.h"
#include "screens/shared/widgets/rangee_fluide.h"

#include <QLabel>
#include <QList>
#include <QString>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>
#include <utility>

namespace elementsperipheriques {

constexpr auto kWifi = icones::Glyphe(0xe63e);
constexpr auto kBluetooth = icones::Glyphe(0xe1a7);
constexpr auto kUsb = icones::Glyphe(0xe1e0);
constexpr auto kCroix = icones::Glyphe(0xe5c9);
constexpr auto kTiroir = icones::Glyphe(0xf17e);
constexpr auto kAfficheur = icones::Glyphe(0xe333);
constexpr auto kScanner = icones::Glyphe(0xf206);
constexpr auto kBalance = icones::Glyphe(0xeb5f);
constexpr auto kCarte = icones::Glyphe(0xe870);
constexpr auto kRecu = icones::Glyphe(0xef6e);
constexpr auto kTexte = icones::Glyphe(0xe262);
constexpr auto kMiseEnPage = icones::Glyphe(0xef42);
constexpr auto kOrdinateur = icones::Glyphe(0xe30a);
constexpr auto kEtiquette = icones::Glyphe(0xe892);
constexpr auto kIntegration = icones::Glyphe(0xe8c1);
constexpr auto kRecherche = icones::Glyphe(0xe8b6);

QString aucuneImprimante();

QLabel* boiteInfo(const QString& texte, QWidget* parent, const QString& nom = QStringLiteral("info"));
QWidget* aDroite(QWidget* w, QWidget* parent);
QWidget* coteACote(QList<QWidget*> ws, QWidget* parent, QList<int> etirements = {});
// A switch row with its state mark: a green check when on, a red cross when off.
QWidget* ligneEtat(const QString& titre, const QString& sous, bool valeur, std::function<void(bool)> bascule,
                   QWidget* parent, const QString& nom);
QWidget* ligneSwitch(const QString& titre, const QString& sous, bool valeur, std::function<void(bool)> bascule,
                     QWidget* parent, const QString& nom);
// A row of a list: the name (and a second line), bold with a check mark when chosen.
QWidget* ligneListe(const QString& titre, const QString& sous, bool choisi, std::function<void()> tap, QWidget* parent);
// A page's column of sections.
QWidget* colonne(QWidget* parent = nullptr);
SectionCard* section(const QString& titre, icones::Glyphe g, QWidget* parent);

// A group of radio buttons over one settings value; a value the group does not offer selects none.
template <class V>
QWidget* radios(const QString& legende, const QList<std::pair<QString, V>>& options, const V& courant,
                std::function<void(V)> choisir, QWidget* parent, const QString& nom, bool enColonne = false) {
    auto* g = new QWidget(parent);
    g->setObjectName(nom);
    auto* v = new QVBoxLayout(g);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(4);
    if (!legende.isEmpty()) v->addWidget(parametres_ui::libelleGras(legende, g, 13));
    auto* zone = new QWidget(g);
    QLayout* l = enColonne ? static_cast<QLayout*>(new QVBoxLayout(zone)) : new RangeeFluide(zone);
    l->setContentsMargins(0, 0, 0, 0);
    for (const auto& [texte, valeur] : options)
        l->addWidget(new peripheriques_ui::RadioBtn(
            texte, valeur == courant, [choisir, valeur = valeur] { choisir(valeur); }, zone));
    v->addWidget(zone);
    return g;
}

}  // namespace elementsperipheriques
