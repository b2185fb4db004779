#pragma once
// Pictograms of the application: glyphs of the Material Icons font (package
// fonts-material-design-icons-iconfont), drawn in any colour and size. Screens name them by the
// constants below.

#include "core/theme/app_theme.h"

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QString>

#include <functional>

class QLabel;

namespace icones {

// Codepoints used by the shell; later screens add theirs here.
enum Glyphe : char16_t {
    panier = 0xe8cc,
    panierPlus = 0xe854,
    caisse = 0xf17e,
    mallette = 0xeb3f,
    boite = 0xe1a1,
    groupe = 0xf233,
    graphique = 0xe26b,
    stockage = 0xe1db,
    engrenage = 0xe8b8,
    aide = 0xe8fd,
    maison = 0xe88a,
    liste = 0xe896,
    annuler = 0xe166,
    compte = 0xe853,
    argentBarre = 0xe25c,
    recu = 0xef6e,
    billets = 0xef63,
    fleches = 0xe8d4,
    courbeHausse = 0xe8e5,
    devis = 0xf1b6,
    bouteille = 0xea60,
    attente = 0xf1bb,
    imprimante = 0xe8ad,
    imprimerie = 0xe555,
    immeuble = 0xea40,
    pressePapiersBc = 0xe85d,
    horlogeRetour = 0xe889,
    banque = 0xe84f,
    moinsCercle = 0xe15d,
    feuilleCochee = 0xf0c5,
    courbeBaisse = 0xe8e3,
    listeControle = 0xf1c2,
    flechesCote = 0xe915,
    badge = 0xea67,
    marteau = 0xe90e,
    portefeuille = 0xe850,
    curseurs = 0xe429,
    etincelle = 0xf092,
    podium = 0xf20c,
    nuageHaut = 0xe2c3,
    retourCirculaire = 0xe8b3,
    tableau = 0xe265,
    fichierHaut = 0xe9fc,
    hautBas = 0xe0c3,
    balai = 0xf0ff,
    boutique = 0xea12,
    qrCode = 0xef6b,
    personnes = 0xe7fb,
    boiteContour = 0xe179,
    caisseContour = 0xf17e,
    livre = 0xea19,
    support = 0xf0e2,
    info = 0xe88e,
    menu = 0xe5d2,
    soleil = 0xe518,
    lune = 0xe51c,
    cloche = 0xe7f5,
    personne = 0xe7fd,
    cadenas = 0xe897,
    oeil = 0xe8f4,
    oeilBarre = 0xe8f5,
    chantier = 0xea3c,
    chevronGauche = 0xe5cb,
    deplier = 0xe5cf,
    flecheHaut = 0xe5d8,
    flecheBas = 0xe5db,
    cleBarree = 0xeb84,
    reseauBarre = 0xe1da,
    actualiser = 0xe5d5,
    serveur = 0xe875,
    ping = 0xebca,
    disquette = 0xe161,
    coche = 0xe86c,
    erreur = 0xe000,
    erreurContour = 0xe001,
    connexion = 0xea77,
    fermer = 0xe5cd,
    horloge = 0xe192,
    deconnexion = 0xe9ba,
    boutiqueSimple = 0xe8d1,
    // Admission of posts
    pin = 0xf045,
    personneCoche = 0xe174,
    envoyer = 0xe163,
    appareils = 0xe1b1,
    interdit = 0xe14b,
    telephone = 0xe324,
    ordinateur = 0xe30a,
    loupe = 0xe8b6,
    // Stock screens
    restaurerCorbeille = 0xe938,
    ajouterPhoto = 0xe439,
    crayon = 0xe3c9,
    corbeille = 0xe872,
    pointsVerticaux = 0xe5d4,
    avertissement = 0xe002,
    inventaire = 0xe179,
    categorie = 0xe574,
    etiquette = 0xe892,
    ajouterCercle = 0xe147,
    plus = 0xe145,
    colonnes = 0xe8ec,
    fichierPdf = 0xe415,
    caseCochee = 0xe834,
    caseVide = 0xe835,
    telecharger = 0xf090,
    flecheDroite = 0xe5c8,
    cocheSimple = 0xe5ca,
    // Help pages and the code scanner
    discussion = 0xe0b7,
    courriel = 0xe0be,
    appel = 0xe0b0,
    globe = 0xe80b,
    chevronDroit = 0xe5cc,
    miseAJour = 0xe923,
    nouveaute = 0xe031,
    cameraBarree = 0xe04c,
    replier = 0xe5ce,
    // Client screens
    calendrier = 0xe935,
    trophee = 0xea23,
    mainPointant = 0xe913,
    retourFleche = 0xe31b,
    // Cashing-in
    effacerArriere = 0xe14a,
    apercu = 0xe8f4,
    remise = 0xe54e,
    listeCochee = 0xe065,
    verrouHorloge = 0xe897,
};

QString texte(Glyphe g);
// The icon font at a pixel size.
QFont police(int taillePx);
// Gives the font its TrueType file before anything draws with it (police() does it too, once).
void preparerPolice();
QPixmap pixmap(Glyphe g, const QColor& couleur, int taillePx, qreal ratio = 1.0);
// An icon that draws itself at every size asked for (no blurry scaling).
QIcon icone(Glyphe g, const QColor& couleur);
// The same, its colour asked again at each drawing (it follows the theme in force); black when empty.
QIcon icone(Glyphe g, std::function<QColor()> couleur);
// The same in a colour of the theme in force.
QIcon icone(Glyphe g, RoleCouleur role);
// Shows the glyph as the label's picture, tinted again at every theme switch.
void poser(QLabel* etiquette, Glyphe g, std::function<QColor()> couleur, int taillePx);
void poser(QLabel* etiquette, Glyphe g, RoleCouleur role, int taillePx);
// A colour of the theme in force, asked at each drawing.
std::function<QColor()> teinte(RoleCouleur role);

}  // namespace icones
