#include "core/theme/app_theme.h"
#include "core/theme/feuilles/feuilles.h"

#include <utility>

// The sheet's part for the settings pages and their editors.
namespace feuilles {

namespace {

// A fixed accent made readable on the dark cards, as the settings screens paint it.
QColor lisible(const ThemeTolvane& t, const QColor& c) {
    if (!t.sombre) return c;
    return c.lightness() < 110 ? c.lighter(190) : c.lighter(120);
}

QString fond(QColor c, float alpha) {
    c.setAlphaF(alpha);
    return c.name(QColor::HexArgb);
}

}  // namespace

QString parametres(const ThemeTolvane& t) {
    const QColor primaire = lisible(t, t.primaire);
    const QColor vert = lisible(t, QColor(0x27, 0xAE, 0x60));
    const QColor accent = t.primaire.lighter(t.sombre ? 150 : 100);
    const QColor acceptee = t.sombre ? couleurs::succes.lighter(150) : couleurs::succes;
    const QColor refusee = t.sombre ? couleurs::erreur.lighter(150) : couleurs::erreur;
    QString s = QStringLiteral(R"(
QLabel#lectureEchouee { color: #C62828; background: rgba(198,40,40,0.10); border: 1px solid rgba(198,40,40,0.35);
  border-radius: 8px; padding: 8px 10px; font-size: 13px; }
QLabel[allureReglage="info"] { background: rgba(46,109,164,0.10); border: 1px solid rgba(46,109,164,0.35);
  border-radius: 8px; padding: 8px 10px; font-size: 13px; }
QLabel[moduleCoche="non"] { font-weight: 500; }
QLabel[moduleCoche="oui"] { font-weight: 700; color: %PRIMLISIBLE%; }
QLabel#badgeComptes { background: rgba(46,109,164,0.14); color: %PRIMLISIBLE%; border-radius: 9px; padding: 1px 8px;
  font-size: 11px; font-weight: 700; }
QFrame#ligneCompte QLabel#numero { font-family: "Liberation Mono", "DejaVu Sans Mono", monospace; font-size: 12px; }
QFrame#carteEmballage QLabel#tuile { background: rgba(26,58,92,0.14); border-radius: 10px; }
QFrame#carteEmballage QLabel#tuile[teinte="palette"] { background: rgba(141,110,99,0.14); }
QFrame#carteEmballage QLabel#tuile[teinte="inactif"] { background: rgba(158,158,158,0.14); }
QFrame#carteEmballage QLabel#inactif { background: rgba(158,158,158,0.18); color: #757575; border-radius: 8px;
  padding: 1px 8px; font-size: 11px; font-weight: 600; }
QFrame#carteEmballage QLabel#valeur { color: %VERTLISIBLE%; font-weight: 700; font-size: 13px; }
QFrame#carteEmballage QCheckBox#livrable[livrable="true"] { color: %VERTLISIBLE%; font-weight: 600; }
QFrame#carteEmballage QPushButton#supprimer { color: #C62828; }
#JumelageTab QLabel#erreurCode, #JumelageTab QLabel#erreurChargement { color: #C62828; font-size: 13px; }
#JumelageTab QLabel#avatarPoste { background: %FONDACCENT%; border-radius: 19px; }
#JumelageTab QLabel#pastille { color: %SECOND%; background: %FONDSECOND%; border-radius: 10px; padding: 3px 10px;
  font-size: 12px; font-weight: 600; }
#JumelageTab QLabel#pastille[issue="acceptee"] { color: %ACCEPTEE%; background: %FONDACCEPTEE%; }
#JumelageTab QLabel#pastille[issue="refusee"] { color: %REFUSEE%; background: %FONDREFUSEE%; }
)");
    // The role tags of the accounts list, in the colours of comptes::couleurRole.
    const std::pair<const char*, const char*> roles[] = {{"admin", "#8E44AD"},
                                                         {"gerant", "#2E86AB"},
                                                         {"caissier", "#1A3A5C"},
                                                         {"comptable", "#16A085"},
                                                         {"serveur", "#E67E22"}};
    for (const auto& [role, couleur] : roles)
        s += QStringLiteral(
                 "QLabel[roleCompte=\"%1\"] { background: %2; color: white; border-radius: 8px; padding: 1px 8px;"
                 " font-size: 11px; font-weight: 700; }\n")
                 .arg(QLatin1String(role), QLatin1String(couleur));
    return s.replace(QStringLiteral("%PRIMLISIBLE%"), primaire.name())
        .replace(QStringLiteral("%VERTLISIBLE%"), vert.name())
        .replace(QStringLiteral("%FONDACCENT%"), fond(accent, 0.14f))
        .replace(QStringLiteral("%FONDSECOND%"), fond(t.texteSecondaire, 0.14f))
        .replace(QStringLiteral("%ACCEPTEE%"), acceptee.name())
        .replace(QStringLiteral("%FONDACCEPTEE%"), fond(acceptee, 0.14f))
        .replace(QStringLiteral("%REFUSEE%"), refusee.name())
        .replace(QStringLiteral("%FONDREFUSEE%"), fond(refusee, 0.14f));
}

}  // namespace feuilles
