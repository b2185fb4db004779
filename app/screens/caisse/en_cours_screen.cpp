/*
 * Shows the figures of a cash register since its last closing and takes it through the next one. A
 * session tied to a register sees only that one; otherwise a grid of tiles leads to the chosen
 * one. Background tasks put their answers in the member fields, and afficher() rebuilds the whole
 * content from those fields, so a changed field shows only after another afficher(). A closing
 * goes in order: take the lock, read the figures again, run the closing dialog, release the lock,
 * then print from the snapshot the dialog handed over.
 */
#include "screens/caisse/en_cours_screen.h"

#include "core/theme/app_theme.h"
#include "core/widgets/apparence.h"
#include "core/utils/formatters.h"
#include "core/utils/police_pdf.h"
#include "core/widgets/apercu_pdf.h"
#include "screens/shared/textes_echec.h"
#include "screens/shared/widgets/apercu_tickets.h"
#include "core/widgets/barre_message.h"
#include "core/widgets/dialogue_superpose.h"
#include "core/widgets/icones.h"
#include "core/widgets/indicateur.h"
#include "core/widgets/largeur_dialogue.h"
#include "screens/shared/widgets/mise_en_page.h"
#include "screens/shared/widgets/relais_impression.h"
#include "core/widgets/tache.h"
#include "screens/caisse/arret_document_session.h"
#include "screens/caisse/dialog_arret.h"
#include "screens/shared/session_shell.h"
#include "screens/shared/widgets/barre_titre.h"
#include "screens/shared/widgets/cadre_liste_periode.h"
#include "platform/plugins.h"
#include "services/caisse/arret_caisse_document.h"
#include "services/commun/database_service.h"
#include "services/commun/droits_session.h"
#include "services/parametres/parametres_service.h"
#include "services/commun/session_absente.h"
#include "services/commun/session_utilisateur.h"
#include "services/impression/ticket_printer_service.h"
#include "tolvane/pdf_printing.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace {

QLabel* texteEnCours(const QString& t, QWidget* parent, int taille = 0, int graisse = 0,
                     apparence::Ton ton = apparence::Ton::aucun) {
    auto* l = new QLabel(t, parent);
    apparence::texte(l, taille, graisse);
    apparence::ton(l, ton);
    return l;
}

QFrame* carteEnCours(QWidget* parent) {
    auto* f = new QFrame(parent);
    f->setProperty("role", "carte");
    return f;
}

// A figure card: its label over its amount.
// `sens`: the colour of the figure by the sheet ("entree", "sortie", "net"), or the text's.
QFrame* carteChiffre(const QString& libelle, const Montant& m, QWidget* parent, int taille,
                     const char* sens = nullptr) {
    auto* f = carteEnCours(parent);
    // The object name is derived from the visible label, for example "chiffre_Especes" or
    // "chiffre_NET SYSTEME", so rewording a label also changes the name by which the card can be
    // found.
    f->setObjectName(QStringLiteral("chiffre_") + libelle);
    auto* v = new QVBoxLayout(f);
    v->setContentsMargins(14, 10, 14, 10);
    v->setSpacing(2);
    v->addWidget(texteEnCours(libelle, f, 12, 0, apparence::Ton::secondaire));
    auto* valeur = texteEnCours(Formatters::fcfa(m), f, taille, 800);
    valeur->setObjectName(QStringLiteral("valeur"));
    if (sens) valeur->setProperty("chiffreEnCours", sens);
    v->addWidget(valeur);
    return f;
}

QWidget* ligneChiffre(const QString& libelle, const Montant& m, QWidget* parent) {
    auto* w = new QWidget(parent);
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 2, 0, 2);
    // The stretch of 1 gives the label all the spare width, which pushes the amounts to the right
    // edge so that they line up from row to row.
    h->addWidget(texteEnCours(libelle, w, 0, 0, apparence::Ton::secondaire), 1);
    auto* v = texteEnCours(Formatters::fcfa(m), w, 0, 600);
    v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    h->addWidget(v);
    return w;
}

// A print dialog's action: closes the dialog with its code.
void actionFermante(DialogueSuperpose* d, const QString& libelle, const char* nom, const char* variante, int code) {
    auto* b = miseenpage::bouton(libelle, {.nom = nom, .variante = variante}, d);
    // The code given here comes back as the argument of the dialog's ferme signal, where the
    // opener decides what to do. Codes only have a meaning between one dialog and its own ferme
    // handler.
    QObject::connect(b, &QPushButton::clicked, d, [garde = QPointer<DialogueSuperpose>(d), code] {
        if (garde) garde->fermer(code);
    });
    d->ajouterAction(b);
}

}  // namespace

EnCoursScreen::EnCoursScreen(DatabaseService* db, const SessionUtilisateur* session, ImprimanteTicket& imprimante,
                             QWidget* parent, const Horloge& horloge)
    : QWidget(parent), db_(db), session_(session), imprimante_(imprimante), horloge_(horloge) {
    setObjectName(QStringLiteral("EnCoursScreen"));
    // Without a database service_ stays empty; the methods that load, lock or close test it and
    // give up, so the screen can still be built and shown.
    if (db_) service_.emplace(*db_, sessionOuAbsente(session_));
    // Fixed for the life of the screen: once set, it wins over any choice and
    // _selectionnerCaisse() does nothing.
    if (session_) caissePropre_ = session_->caisseId();
    // Must come before afficher(), which uses zone_ without testing it.
    construire();
    afficher();
    // The first reads wait for the next turn of the event loop, after the constructor has
    // returned. With this as context, the timer does nothing if the screen is destroyed first.
    QTimer::singleShot(0, this, [this] {
        if (caissePropre_)
            _charger();
        else
            _chargerCaissesActives();
        _chargerTiroirConfig();
    });
}

EnCoursScreen::~EnCoursScreen() {
    // A lock held when the screen goes away is released; nobody waits for the answer.
    if (verrouille_ && caisseVerrouillee_) relacher(*caisseVerrouillee_);
}

// An empty result means that no register is picked, and _charger() then loads the global view
// instead of a single register.
std::optional<qint64> EnCoursScreen::caisseAffichee() const { return caissePropre_ ? caissePropre_ : caisseChoisie_; }

// The name goes on the lock button and into the closing dialog. With no name to give, it falls
// back on "actuelle", so the button reads "Bloquer actuelle" and not a bare "Bloquer".
QString EnCoursScreen::_nomCaisseAffichee() const {
    if (caissePropre_) {
        const QString n = session_ ? session_->caisseNom() : QString();
        return n.isEmpty() ? QStringLiteral("actuelle") : n;
    }
    for (const Caisse& c : caisses_)
        if (caisseChoisie_ && c.id == *caisseChoisie_) return c.nom;
    return QStringLiteral("actuelle");
}

void EnCoursScreen::construire() {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(barreTitre(this, icones::cadenas, QStringLiteral("Arrêt de caisse")).barre);
    zone_ = miseenpage::zoneDefilante(nullptr, this, Qt::ScrollBarAsNeeded);
    v->addWidget(zone_, 1);
}

int EnCoursScreen::largeurUtile() const {
    const int w = zone_ && zone_->viewport() ? zone_->viewport()->width() : width();
    // The 32 pixels are the left and right margins of 16 set in afficher(); change both together.
    // The result stops at 0, so a very narrow viewport never gives a negative width to the layout
    // sums.
    return std::max(0, w - 32);
}

void EnCoursScreen::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    const int w = largeurUtile();
    // Packs the three width thresholds into one number, so that a resize rebuilds the content only
    // when a threshold is crossed. At 720 it is 4 + 2 + 1 = 7, at 520 it is 3, at 450 it is 1;
    // going from 520 to 600 stays at 3 and rebuilds nothing. The values 700, 500 and 400 are those
    // tested in barreInformation() and chiffres().
    const int disposition = (w >= 700 ? 4 : 0) + (w >= 500 ? 2 : 0) + (w >= 400 ? 1 : 0);
    if (disposition != dispositionLargeur_) {
        dispositionLargeur_ = disposition;
        afficher();
    }
}

void EnCoursScreen::afficher() {
    // Nothing is updated in place: each call builds a new tree of widgets from the fields. A
    // pointer kept to a button or label of the content does not outlive the next call.
    auto* fond = new QWidget();
    auto* centre = new QHBoxLayout(fond);
    centre->setContentsMargins(16, 12, 16, 16);
    QWidget* c = vueGlobale() ? _construireVueGlobale() : _construireContenu();
    c->setParent(fond);
    centre->addWidget(c, 1);
    contenu_ = c;
    // The old content may hold the button whose click got us here: it goes on the next turn.
    if (QWidget* ancien = zone_->takeWidget()) {
        ancien->hide();
        ancien->deleteLater();
    }
    // The scroll area takes ownership of the new content. It would delete a widget still in place
    // on the spot, which is why the old one is taken out first.
    zone_->setWidget(fond);
}

// ---------------------------------------------------------------- global view

QWidget* EnCoursScreen::_construireVueGlobale() {
    auto* w = new QWidget();
    w->setObjectName(QStringLiteral("vueGlobale"));
    auto* v = new QVBoxLayout(w);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(12);
    auto* tete = new QHBoxLayout();
    tete->addWidget(
        texteEnCours(QStringLiteral("Vue globale — choisissez une caisse pour la consulter ou l'arrêter"), w, 15, 700),
        1);
    tete->addWidget(boutonActualiser(w, QStringLiteral("actualiserGlobal"), [this] { _chargerCaissesActives(); }));
    v->addLayout(tete);
    // echecCaisses_ is tested for presence, not for its value: a stored false still means that the
    // read failed. The message is stacked above whatever follows, so tiles already read remain
    // usable under it.
    if (echecCaisses_) {
        auto* echec =
            new listeperiode::EchecLecture(w, QStringLiteral("les caisses"), [this] { _chargerCaissesActives(); });
        echec->echoue(*echecCaisses_);
        v->addWidget(echec);
    }

    if (chargementGlobal_) {
        v->addSpacing(40);
        v->addWidget(new Indicateur(36, {}, w), 0, Qt::AlignHCenter);
    } else if (caisses_.isEmpty()) {
        if (echecCaisses_) {
            v->addStretch(1);
            return w;  // the sentence, never "Aucune caisse active"
        }
        auto* vide = texteEnCours(QStringLiteral("Aucune caisse active — créez-en une dans Paramètres > Caisses"), w);
        vide->setObjectName(QStringLiteral("aucuneCaisse"));
        vide->setProperty("role", "secondaire");
        vide->setAlignment(Qt::AlignCenter);
        vide->setWordWrap(true);
        v->addSpacing(40);
        v->addWidget(vide);
    } else {
        auto* grille = new QGridLayout();
        grille->setSpacing(12);
        // n tiles of 280 with gaps of 12 need 292n - 12 pixels, hence the 12 added before
        // dividing. A width of 900 gives 912 / 292 = 3 columns, which take 864; a width of 200
        // gives 0, raised to 1 so that the division below is never by zero.
        const int colonnes = std::max(1, (largeurUtile() + 12) / (280 + 12));
        // Tiles fill the grid row by row: with 3 columns, index 4 lands in row 1, column 1.
        for (int i = 0; i < caisses_.size(); ++i) grille->addWidget(tuile(caisses_[i]), i / colonnes, i % colonnes);
        // Column number colonnes is one past the last one used; being the only one that stretches,
        // it absorbs the spare width and keeps the tiles packed to the left.
        grille->setColumnStretch(colonnes, 1);
        v->addLayout(grille);
    }
    v->addStretch(1);
    return w;
}

QWidget* EnCoursScreen::tuile(const Caisse& c) {
    auto* b = new QPushButton();
    b->setObjectName(QStringLiteral("tuileCaisse"));
    b->setProperty("caisseId", c.id);
    b->setCursor(Qt::PointingHandCursor);
    b->setFixedSize(280, 150);
    auto* v = new QVBoxLayout(b);
    v->setContentsMargins(16, 12, 16, 12);
    v->setSpacing(4);
    auto ajouter = [&](QLabel* l) {
        // The labels lie on top of the button; without this they would be the ones under the
        // pointer and not the button itself.
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
        v->addWidget(l);
        return l;
    };
    ajouter(texteEnCours(c.nom, b, 16, 700));
    v->addStretch(1);
    const auto it = globaux_.constFind(c.id);
    // Two cases end as "Indisponible": the register has no entry yet in globaux_, or its entry is
    // empty because its read failed. Either way the tile can still be clicked, which starts a
    // fresh read of that register.
    if (it != globaux_.cend() && it.value()) {
        const CaisseArretData& d = *it.value();
        ajouter(texteEnCours(QStringLiteral("Net espèces attendu"), b, 12, 0, apparence::Ton::secondaire));
        ajouter(texteEnCours(Formatters::fcfa(d.netEspeces()), b, 20, 800))->setObjectName(QStringLiteral("netTuile"));
        ajouter(texteEnCours(QString::number(d.nbTransactions) + QStringLiteral(" transaction(s)"), b, 12, 0,
                             apparence::Ton::secondaire));
    } else {
        ajouter(texteEnCours(QStringLiteral("Indisponible"), b))->setObjectName(QStringLiteral("indisponible"));
    }
    // The id is captured by value because c refers to an element of caisses_, a list that is
    // replaced at each successful reload.
    connect(b, &QPushButton::clicked, this, [this, id = c.id] { _selectionnerCaisse(id); });
    return b;
}

// ---------------------------------------------------------------- register view

QWidget* EnCoursScreen::_construireContenu() {
    auto* w = new QWidget();
    w->setObjectName(QStringLiteral("vueCaisse"));
    auto* v = new QVBoxLayout(w);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(12);
    // The order of the tests matters: loading comes first, so during a refresh the indicator
    // replaces figures still held in data_, and an empty data_ is not taken for an error before
    // the answer is in.
    if (chargement_) {
        v->addSpacing(60);
        v->addWidget(new Indicateur(36, {}, w), 0, Qt::AlignHCenter);
        v->addStretch(1);
        return w;
    }
    // Reached when the read failed as well as when it succeeded without giving any figures;
    // _charger() stores both as an empty data_.
    if (!data_) {
        v->addSpacing(60);
        auto* icone = new QLabel(w);
        icones::poser(icone, icones::erreur, RoleCouleur::erreur, 48);
        v->addWidget(icone, 0, Qt::AlignHCenter);
        auto* texte = texteEnCours(QStringLiteral("Impossible de charger les donnees"), w);
        texte->setObjectName(QStringLiteral("erreurChargement"));
        v->addWidget(texte, 0, Qt::AlignHCenter);
        auto* reessayer =
            miseenpage::bouton(QStringLiteral("Reessayer"), {.nom = "reessayer", .variante = "rempli"}, w);
        connect(reessayer, &QPushButton::clicked, this, [this] { _charger(); });
        v->addWidget(reessayer, 0, Qt::AlignHCenter);
        v->addStretch(1);
        return w;
    }
    if (!caissePropre_) {
        auto* barre = new QHBoxLayout();
        auto* retour =
            miseenpage::bouton(QStringLiteral("Vue globale"), {.nom = "retourVueGlobale", .variante = "texte"}, w);
        retour->setIcon(icones::icone(icones::caisse, RoleCouleur::primaire));
        // Picking no register goes through the same path as picking one, so a lock held on this
        // register is released on the way out.
        connect(retour, &QPushButton::clicked, this, [this] { _selectionnerCaisse(std::nullopt); });
        barre->addWidget(retour);
        QString nom = QStringLiteral("Caisse");
        for (const Caisse& c : caisses_)
            if (caisseChoisie_ && c.id == *caisseChoisie_) nom = c.nom;
        barre->addWidget(texteEnCours(QStringLiteral("— ") + nom, w, 0, 700));
        barre->addStretch(1);
        v->addLayout(barre);
    }
    v->addWidget(barreInformation(*data_));
    auto* bloc = chiffres(*data_);
    auto* centre = new QHBoxLayout();
    centre->addWidget(bloc, 1);
    centre->addStretch(0);
    // The same 720 caps the width in chiffres(), which chooses between side by side and stacked
    // layouts from it. Change one without the other and the choice no longer matches the width
    // really given.
    bloc->setMaximumWidth(720);
    v->addLayout(centre);
    v->addStretch(1);
    return w;
}

QWidget* EnCoursScreen::barreInformation(const CaisseArretData& d) {
    const ThemeTolvane& t = AppTheme::courant();
    auto* f = carteEnCours(nullptr);
    f->setObjectName(QStringLiteral("barreInformation"));
    f->setMaximumWidth(std::max(720, largeurUtile()));
    auto* infos = new QVBoxLayout();
    infos->setSpacing(2);
    // A year of 2009 or earlier counts as no known date, and so does an invalid date, whose year
    // is 0. The text then says "depuis le debut", even if dernierArretId is set, rather than show
    // a meaningless date.
    const bool dateConnue = d.createdAt.date().year() > 2009;
    auto* depuis = texteEnCours(
        d.dernierArretId && dateConnue ? QStringLiteral("Depuis le ") + Formatters::dateHeure(d.createdAt)
        : dateConnue ? QStringLiteral("Aucun arrêt précédent — depuis le ") + Formatters::dateHeure(d.createdAt)
                     : QStringLiteral("Aucun arrêt précédent — depuis le debut"),
        f, 0, 700);
    depuis->setObjectName(QStringLiteral("depuis"));
    infos->addWidget(depuis);
    auto* nb = texteEnCours(QString::number(d.nbTransactions) + QStringLiteral(" transaction(s) en attente"), f, 0, 0,
                            apparence::Ton::secondaire);
    nb->setObjectName(QStringLiteral("nbTransactions"));
    infos->addWidget(nb);

    auto* boutons = new QHBoxLayout();
    boutons->setSpacing(8);
    // Without this right neither the lock nor the closing is offered, but the figures, the drawer
    // and the refresh button remain.
    const bool droit = droits::possede(session_, Droit::arretCaisse);
    // Why the closing is not offered, written where a touch screen shows it.
    QLabel* raison = nullptr;
    // The bar shows either the lock button or the pair that cancels the lock or makes the closing,
    // never both: verrouille_ decides. While the lock is being asked for, the button stays in
    // place, disabled, with an indicator beside it.
    if (droit && !verrouille_) {
        auto* b = miseenpage::bouton(
            blocage_ ? QStringLiteral("Blocage...") : QStringLiteral("Bloquer ") + _nomCaisseAffichee(),
            {.nom = "bloquer", .variante = "rempli"}, f);
        b->setIcon(icones::icone(icones::cadenas, RoleCouleur::surAccent));
        b->setEnabled(!blocage_);
        connect(b, &QPushButton::clicked, this, [this] { _bloquerCaisse(); });
        boutons->addWidget(b);
        if (blocage_) boutons->addWidget(new Indicateur(16, t.primaire, f));
    }
    if (droit && verrouille_) {
        auto* annuler =
            miseenpage::bouton(QStringLiteral("Annuler le blocage"), {.nom = "debloquer", .variante = "contour"}, f);
        connect(annuler, &QPushButton::clicked, this, [this] { _debloquerCaisse(); });
        boutons->addWidget(annuler);
        auto* arret =
            miseenpage::bouton(QStringLiteral("Faire l'arret"), {.nom = "faireArret", .variante = "rempli"}, f);
        arret->setIcon(icones::icone(icones::cadenas, RoleCouleur::surAccent));
        // Both conditions are needed: with 12 transactions and no stock correction the button is
        // disabled, with 12 and 1 it is enabled, with none and 1 it is disabled again.
        arret->setEnabled(d.nbTransactions != 0 && d.nbCorrections > 0);
        arret->setToolTip(d.nbCorrections == 0
                              ? QStringLiteral("Faites d'abord une Correction du stock (menu Caisse) pour cette caisse")
                              : QString());
        connect(arret, &QPushButton::clicked, this, [this] { _faireLArret(); });
        boutons->addWidget(arret);
        // The missing stock correction is tested first, so when both counts are zero only that
        // reason is given. With 2 corrections and no transaction, the text says that there is
        // nothing to close.
        const QString pourquoi =
            d.nbCorrections == 0
                ? QStringLiteral(
                      "« Faire l'arret » s'active après la vérification du stock de cette caisse : menu "
                      "« Caisse » → « Vérification et correction du stock ».")
            : d.nbTransactions == 0 ? QStringLiteral("Aucune transaction depuis le dernier arrêt : rien à clôturer.")
                                    : QString();
        if (!pourquoi.isEmpty()) {
            raison = texteEnCours(pourquoi, f, 13, 600, apparence::Ton::avertissement);
            raison->setObjectName(QStringLiteral("raisonArret"));
            raison->setWordWrap(true);
        }
    }
    // The drawer settings arrive on their own, after the first display. Until then, or if that
    // read fails, the button is simply absent.
    if (tiroirConfig_ && tiroirConfig_->tiroirActif) {
        auto* tiroir = miseenpage::bouton(tiroir_ ? QStringLiteral("Ouverture…") : QStringLiteral("Ouvrir le tiroir"),
                                          {.nom = "ouvrirTiroir", .variante = "contour"}, f);
        tiroir->setEnabled(!tiroir_);
        connect(tiroir, &QPushButton::clicked, this, [this] { _ouvrirTiroirManuel(); });
        boutons->addWidget(tiroir);
        if (tiroir_) boutons->addWidget(new Indicateur(16, t.primaire, f));
    }
    QToolButton* actualiser = boutonActualiser(f, QStringLiteral("actualiser"), [this] { _charger(); });

    auto* g = new QGridLayout(f);
    g->setContentsMargins(16, 12, 12, 12);
    g->setHorizontalSpacing(12);
    g->setVerticalSpacing(10);
    // With enough width everything sits in one row and the reason runs below across the three
    // columns. Otherwise the buttons get a row of their own, and the reason moves down to the
    // third.
    if (largeurUtile() >= 700) {
        g->addLayout(infos, 0, 0);
        g->addLayout(boutons, 0, 1);
        g->addWidget(actualiser, 0, 2, Qt::AlignTop);
        if (raison) g->addWidget(raison, 1, 0, 1, 3);
        g->setColumnStretch(0, 1);
    } else {
        g->addLayout(infos, 0, 0);
        g->addWidget(actualiser, 0, 1, Qt::AlignTop);
        boutons->addStretch(1);
        g->addLayout(boutons, 1, 0, 1, 2);
        if (raison) g->addWidget(raison, 2, 0, 1, 2);
        g->setColumnStretch(0, 1);
    }
    return f;
}

QWidget* EnCoursScreen::chiffres(const CaisseArretData& d) {
    // The layouts below follow the width the block really gets, not that of the window. At 450 the
    // two totals sit side by side while the two columns are stacked; at 1000 the value is held at
    // 720.
    const int largeur = std::min(720, largeurUtile());
    auto* w = new QWidget();
    w->setObjectName(QStringLiteral("chiffres"));
    auto* v = new QVBoxLayout(w);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(12);

    auto* grands = new QHBoxLayout();
    grands->setSpacing(12);
    grands->addWidget(carteChiffre(QStringLiteral("Especes"), d.netEspeces(), w, 22));
    grands->addWidget(carteChiffre(QStringLiteral("Mobile"), d.netMobile(), w, 22));
    grands->addWidget(carteChiffre(QStringLiteral("Carte"), d.netCarte(), w, 22));
    v->addLayout(grands);

    // These three sums over cash, mobile and card serve both the rows of SORTIES and the total
    // below, so the detail and its total cannot drift apart.
    const Montant avoirsPayes = d.avoirsPayesEspeces + d.avoirsPayesMobile + d.avoirsPayesCarte;
    const Montant depenses = d.depensesCaisse + d.depensesCaisseMobile + d.depensesCaisseCarte;
    const Montant retourEchange = d.echangeRetourEspeces + d.echangeRetourMobile + d.echangeRetourCarte;
    auto colonne = [&](const QString& titre, const QList<std::pair<QString, Montant>>& lignes) {
        auto* f = carteEnCours(w);
        f->setObjectName(QStringLiteral("colonne_") + titre);
        auto* cv = new QVBoxLayout(f);
        cv->setContentsMargins(14, 10, 14, 10);
        cv->setSpacing(2);
        auto* entete = texteEnCours(titre, f);
        entete->setProperty("enteteGroupeCaisse", true);
        cv->addWidget(entete);
        for (const auto& [libelle, m] : lignes) cv->addWidget(ligneChiffre(libelle, m, f));
        cv->addStretch(1);
        return f;
    };
    QWidget* entrees = colonne(
        QStringLiteral("ENTREES"),
        {{QStringLiteral("Ventes"), d.totalVentes},
         {QStringLiteral("Versements"), d.totalVersements},
         {QStringLiteral("Avoirs créés"), d.avoirsCrees},
         {QStringLiteral("Versement compte"), d.versCompte},
         {QStringLiteral("Ajout sur échange"), d.echangeAjoutEspeces + d.echangeAjoutMobile + d.echangeAjoutCarte},
         {QStringLiteral("Remboursement avance salaire"), d.remboursementsAvanceCaisse}});
    QWidget* sorties =
        colonne(QStringLiteral("SORTIES"), {{QStringLiteral("Avoirs payés"), avoirsPayes},
                                            {QStringLiteral("Retours produits"), d.retoursProduitsEspeces},
                                            {QStringLiteral("Dep. caisse"), depenses},
                                            {QStringLiteral("Avance sur salaire"), d.avancesSalaireCaisse},
                                            {QStringLiteral("Retour sur échange"), retourEchange}});
    // The two branches have unrelated pointer types; casting one to the common base lets the
    // conditional expression compile.
    QBoxLayout* es = largeur >= 500 ? static_cast<QBoxLayout*>(new QHBoxLayout()) : new QVBoxLayout();
    es->setSpacing(12);
    es->addWidget(entrees, 1);
    es->addWidget(sorties, 1);
    v->addLayout(es);

    auto* regle = new QFrame(w);
    regle->setFrameShape(QFrame::HLine);
    regle->setProperty("regleCaisse", true);
    v->addWidget(regle);

    // This is not the sum of the rows of ENTREES: sales, payments and exchange additions enter
    // through their cash parts only, while mobile and card come in as the two overall amounts
    // sysMobile and sysCarte.
    const Montant totalEntree = d.ventesEspeces + d.versementsEspeces + d.avoirsCrees + d.versCompte +
                                d.echangeAjoutEspeces + d.sysMobile + d.sysCarte + d.remboursementsAvanceCaisse;
    // Unlike the inflows, this is exactly the sum of the five rows shown under SORTIES. A row
    // added there has to be added here too.
    const Montant totalSortie =
        avoirsPayes + d.retoursProduitsEspeces + depenses + d.avancesSalaireCaisse + retourEchange;
    QBoxLayout* totaux = largeur >= 400 ? static_cast<QBoxLayout*>(new QHBoxLayout()) : new QVBoxLayout();
    totaux->setSpacing(12);
    totaux->addWidget(carteChiffre(QStringLiteral("Total Entree"), totalEntree, w, 18, "entree"), 1);
    totaux->addWidget(carteChiffre(QStringLiteral("Total Sortie"), totalSortie, w, 18, "sortie"), 1);
    v->addLayout(totaux);
    // The net comes from the data's own calculation and is not the difference of the two totals
    // worked out above.
    v->addWidget(carteChiffre(QStringLiteral("NET SYSTEME"), d.netSystemeGlobal(), w, 26, "net"));
    return w;
}

// ---------------------------------------------------------------- loading

void EnCoursScreen::_chargerCaissesActives() {
    if (!db_) return;
    // The task captures the database pointer and not the screen, so the background work touches no
    // member of the widget.
    DatabaseService* db = db_;
    tache::lancer(
        this, [db] { return ParametresLecture(*db).getCaisses(true); },
        [this](tache::Issue<QList<Caisse>> r) {
            if (!r.ok()) {
                // The registers and their figures stay as they were read.
                echecCaisses_ = r.echec.estInjoignable();
                return afficher();
            }
            echecCaisses_.reset();
            caisses_ = *r;
            afficher();
            // The list alone holds no figures. This second step reads them for the register on
            // display or, when none is picked, for every tile.
            _charger();
        });
}

void EnCoursScreen::_charger() {
    const auto caisse = caisseAffichee();
    // One entry for both views: a refresh, a change of register or the end of a closing can call
    // it without knowing which view is on display.
    if (!caisse) return _chargerVueGlobale();
    if (!service_) return;
    chargement_ = true;
    afficher();
    // Each task works on its own copy of the service, so it does not depend on the member while it
    // runs.
    CaisseService service = *service_;
    tache::lancer(
        this, [service, c = *caisse]() mutable { return service.getCaisseArret(c); },
        [this, c = *caisse](tache::Issue<std::optional<CaisseArretData>> r) {
            // A late answer must not put the figures of one register under the name of another. It
            // leaves chargement_ alone as well, since that flag now belongs to the newer load.
            if (caisseAffichee() != c) return;  // another register was picked meanwhile
            data_ = r.ok() ? *r : std::nullopt;
            chargement_ = false;
            ++chargementsTermines_;
            afficher();
        });
}

void EnCoursScreen::_chargerVueGlobale() {
    // With nothing to read, the load counts as finished at once. Going on would leave the
    // indicator up for ever, as no answer would come to bring the counter to zero.
    if (caisses_.isEmpty() || !service_) {
        ++chargementsTermines_;
        return afficher();
    }
    chargementGlobal_ = true;
    afficher();
    // Every register is read together; the view shows them once all have answered.
    auto restants = std::make_shared<int>(int(caisses_.size()));
    auto resultats = std::make_shared<QMap<qint64, std::optional<CaisseArretData>>>();
    for (const Caisse& c : caisses_) {
        CaisseService service = *service_;
        tache::lancer(
            this, [service, id = c.id]() mutable { return service.getCaisseArret(id); },
            [this, id = c.id, restants, resultats](tache::Issue<std::optional<CaisseArretData>> r) {
                // A failed read is recorded as an empty entry and still counts as an answer, so
                // one failing register shows "Indisponible" without holding back the others.
                resultats->insert(id, r.ok() ? *r : std::nullopt);
                if (--*restants > 0) return;
                globaux_ = *resultats;
                chargementGlobal_ = false;
                ++chargementsTermines_;
                // The user may have opened a register in the meantime: the results are kept for
                // the return, but the view on display is not rebuilt.
                if (vueGlobale()) afficher();
            });
    }
}

void EnCoursScreen::_selectionnerCaisse(std::optional<qint64> id) {
    if (caissePropre_) return;
    // The lock belongs to the register it was taken on: it does not follow the user to another one.
    if (verrouille_ && caisseVerrouillee_ && caisseVerrouillee_ != id) _debloquerCaisse();
    caisseChoisie_ = id;
    // The figures of the previous register are dropped before the new read, so they cannot be
    // displayed or closed under the new choice.
    data_.reset();
    _charger();
}

void EnCoursScreen::_chargerTiroirConfig() {
    tache::lancer(
        this, [imprimante = &imprimante_] { return imprimante->config(); },
        [this](tache::Issue<TicketPrinterConfig> r) {
            if (!r.ok()) return;
            tiroirConfig_ = *r;
            afficher();
        });
}

// ---------------------------------------------------------------- drawer and lock

void EnCoursScreen::_ouvrirTiroirManuel() {
    if (tiroir_) return;
    // Serves both as a guard against a second request and as the state that disables the button
    // and shows its indicator; it is cleared as soon as the answer arrives, success or failure.
    tiroir_ = true;
    afficher();
    tache::lancer(
        this, [imprimante = &imprimante_] { return imprimante->ouvrirTiroir(); },
        [this](tache::Issue<ResultatImpression> r) {
            tiroir_ = false;
            afficher();
            // Brings two kinds of failure to one form: the task itself failing, with its text in
            // r.erreur, and the printer returning a message. An empty value means that the drawer
            // opened.
            const std::optional<QString> erreur = r.ok() ? *r : std::optional<QString>(r.erreur);
            if (!erreur)
                BarreMessage::afficher(this, QStringLiteral("Tiroir ouvert ✓"), BarreMessage::Genre::succes, 3000);
            else
                BarreMessage::afficher(this, *erreur, BarreMessage::Genre::erreur, 5000);
        });
}

void EnCoursScreen::_bloquerCaisse() {
    const auto caisse = caisseAffichee();
    // blocage_ is tested here too, not only through the disabled button, so that two lock requests
    // are never under way together.
    if (!caisse || !service_ || !session_ || blocage_) return;
    blocage_ = true;
    afficher();
    CaisseService service = *service_;
    tache::lancer(
        this, [service, c = *caisse]() mutable { return service.bloquerCaisse(c); },
        [this, c = *caisse](tache::Issue<ResultatCaisse> r) {
            // Cleared before the outcome is examined, so that each path below leaves the button
            // usable again.
            blocage_ = false;
            if (const auto echec = tache::echecResultat(r, QStringLiteral("Impossible de bloquer cette caisse."))) {
                afficher();
                return (void)BarreMessage::erreur(this, *echec);
            }
            if (caisseAffichee() != c) {
                // The user left that register while the lock was being taken.
                relacher(c);
                return afficher();
            }
            // These two are set together, and only once the service has confirmed. They also tell
            // the destructor and _selectionnerCaisse() which register has to be released.
            verrouille_ = true;
            caisseVerrouillee_ = c;
            // Read again under the lock: the closing works on figures no other post can change now.
            _charger();
        });
}

// Sends the release and nothing more: the screen's own lock fields are left to the caller.
// _bloquerCaisse() relies on this when a lock arrives too late and was never recorded in them.
void EnCoursScreen::relacher(qint64 caisseId) {
    if (!service_ || !session_) return;
    // The service's session belongs to the application and outlives the screen.
    CaisseService service = *service_;
    // Guarded by the application, not the screen: it must run even once the screen is gone.
    tache::lancer(
        nullptr, [service, caisseId]() mutable { service.debloquerCaisse(caisseId); },
        [](tache::Issue<std::monostate>) {});
}

void EnCoursScreen::_debloquerCaisse() {
    // The register recorded with the lock comes before the one on display, since it is the one
    // that was really locked.
    const auto caisse = caisseVerrouillee_ ? caisseVerrouillee_ : caisseAffichee();
    if (!caisse) return;
    relacher(*caisse);
    // The fields are cleared at once, without waiting for the release to be carried out, so the
    // bar goes back to the lock button straight away.
    verrouille_ = false;
    caisseVerrouillee_.reset();
    afficher();
}

// ---------------------------------------------------------------- closing and printing

void EnCoursScreen::_faireLArret() {
    const auto caisse = caisseAffichee();
    // Refuses to open without the lock, even if called from elsewhere than the button, which
    // exists only under the lock.
    if (!caisse || !data_ || !service_ || !verrouille_) return;
    QPointer<EnCoursScreen> garde(this);
    // An initially empty slot shared by two callbacks: onSnapshot fills it and the last callback
    // reads it. Shared ownership keeps it alive after this method returns.
    auto recu = std::make_shared<std::optional<_ArretSnapshot>>();
    ParametresDialogArret p{.data = *data_,
                            .caisseId = *caisse,
                            .caisseNom = _nomCaisseAffichee(),
                            .onEnregistre =
                                [garde] {
                                    if (!garde) return;
                                    garde->_charger();
                                    BarreMessage::succes(garde, QStringLiteral("Arret de caisse enregistre"));
                                },
                            .onSnapshot = [recu](const _ArretSnapshot& s) { *recu = s; },
                            .apresArret = apresArret_,
                            .horloge = horloge_};
    DialogArret::ouvrir(this, std::move(p), *service_, session_, [garde, recu] {
        if (!garde) return;
        // The lock is released whether or not a closing was made. Printing can wait until after
        // it, because it works from the snapshot and no longer from the register.
        garde->_debloquerCaisse();
        if (*recu) {
            garde->snapshot_ = *recu;
            garde->_imprimerArret(**recu);
        }
    });
}

void EnCoursScreen::_imprimerArret(const _ArretSnapshot& s) {
    auto* d = new DialogueSuperpose(this, responsiveDialogWidth(this, 420));
    d->setObjectName(QStringLiteral("impressionArret"));
    d->definirFermableDehors(false);
    d->definirTitre(icones::imprimante, QStringLiteral("Impression arrêt"));
    auto* texte = new QLabel(QStringLiteral("Arrêt du ") + Formatters::dateHeure(s.dateArret), d);
    texte->setWordWrap(true);
    d->contenu()->addWidget(texte);
    // The codes are an agreement with _imprimerTicket(): 3 leads to the A4/A5 choice, 2 to the
    // preview, and what remains, 1, prints. Code 0 stops in the handler below.
    actionFermante(d, QStringLiteral("Fermer"), "fermerImpression", "texte", 0);
    actionFermante(d, QStringLiteral("Facture A4/A5"), "factureArret", "contour", 3);
    actionFermante(d, QStringLiteral("Aperçu"), "apercuArret", "contour", 2);
    actionFermante(d, QStringLiteral("Imprimer"), "imprimerArret", "rempli", 1);
    QPointer<EnCoursScreen> ecran(this);
    // The snapshot is captured by value: the reference received may no longer be valid when the
    // user makes a choice.
    connect(d, &DialogueSuperpose::ferme, this, [ecran, s](int code) {
        if (!ecran || code == 0) return;
        // After the dialog has gone.
        QTimer::singleShot(0, ecran, [ecran, s, code] {
            if (ecran) ecran->_imprimerTicket(s, code);
        });
    });
    d->ouvrir();
}

void EnCoursScreen::_imprimerTicket(const _ArretSnapshot& s, int choix) {
    if (!db_) return;
    DatabaseService* db = db_;
    ImprimanteTicket* imprimante = &imprimante_;
    // Groups the shop's settings and those of this printing station, so that one task reads both
    // and a single failure message covers them.
    struct Lecture {
        ConfigCave boutique;
        TicketPrinterConfig poste;
    };
    tache::lancer(
        this,
        [db, imprimante] {
            return Lecture{ParametresLecture(*db).getConfig(), imprimante->config()};
        },
        [this, s, choix](tache::Issue<Lecture> r) {
            if (!r.ok()) {
                BarreMessage::echec(this, r, textesechec::kReglagesImpression);
                return;
            }
            // The A4/A5 route leaves before any ticket is built; it needs only the snapshot and
            // the shop's settings.
            if (choix == 3) {
                _imprimerArretA4A5(s, r->boutique);
                return;
            }
            const bool apercu = choix == 2;
            const ArretCaisseTicketData ticket = arretCaisseTicketDataFromSnapshot(s);
            const TicketPrinterConfig& c = r->poste;
            // The preview comes before the queue and the printer, so looking at a ticket never
            // sends anything to print.
            if (apercu) {
                arret_caisse_ticket_pdf::apercuArretCaisseTicket(this, ticket, r->boutique, c.formatPapier,
                                                                 c.piedTicket, c.pdfMargeHautMm, c.pdfMargeMm);
                return;
            }
            // A closing not stored has no id for the queue: it prints here.
            const DocumentTicket document(ticket, r->boutique);
            if (s.arretId > 0 && session_) {
                imprimerOuRelayer(this, *db_, *session_, imprimante_,
                                  {QStringLiteral("arret_caisse_ticket"), s.arretId, s.agentNom, s.netSystemeGlobal()},
                                  document);
                return;
            }
            tache::lancer(
                this,
                [ticket, boutique = r->boutique, imprimante = &imprimante_] {
                    return TicketPrinterService::imprimerArretCaisse(*imprimante, ticket, boutique);
                },
                [this](tache::Issue<ResultatImpression> p) {
                    // Same convention as for the drawer, but here only an error is reported; a
                    // successful print shows no message.
                    const std::optional<QString> erreur = p.ok() ? *p : std::optional<QString>(p.erreur);
                    if (erreur) BarreMessage::erreur(this, *erreur);
                });
        });
}

void EnCoursScreen::_imprimerArretA4A5(const _ArretSnapshot& s, const ConfigCave& boutique) {
    auto* d = new DialogueSuperpose(this, responsiveDialogWidth(this, 380));
    d->setObjectName(QStringLiteral("factureArretA4A5"));
    d->definirFermableDehors(false);
    d->definirTitre(icones::imprimante, QStringLiteral("Facture A4/A5"));
    actionFermante(d, QStringLiteral("Annuler"), "annulerFacture", "texte", 0);
    actionFermante(d, QStringLiteral("Aperçu"), "apercuFacture", "contour", 2);
    actionFermante(d, QStringLiteral("Imprimer"), "imprimerFacture", "rempli", 1);
    QPointer<EnCoursScreen> ecran(this);
    connect(d, &DialogueSuperpose::ferme, this, [ecran, s, boutique](int code) {
        if (!ecran || code == 0) return;
        const bool a4 = arret_caisse_document::arretDocumentEnA4(boutique);
        // A closing of 5 March 2024 at 18:07 gives "ArretCaisse_05-03-2024_1807". The preview adds
        // ".pdf" for its file name, while the print job takes the name as it is.
        const QString nom = QStringLiteral("ArretCaisse_") + s.dateArret.toString(QStringLiteral("dd-MM-yyyy_HHmm"));
        // The builder holds copies of all it needs and the print time is read from the screen's
        // clock now, so it can run later in a background task without touching the screen.
        auto construire = [s, boutique, a4, imprimeLe = ecran->horloge_.maintenant()] {
            return _construireArretPdf(s, boutique, a4, loadPdfFont(), loadPdfFont({.bold = true}), imprimeLe);
        };
        if (code == 2) {
            OptionsApercuPdf o;
            o.largeurMax = a4 ? 700 : 560;
            o.hauteurMax = 720;
            o.fermerEnCliquantDehors = false;
            o.nomTravail = nom;
            ouvrirApercuPdf(ecran, construire, nom + QStringLiteral(".pdf"), QStringLiteral("Aperçu — Arrêt de Caisse"),
                            o);
            return;
        }
        tache::lancer(
            ecran, [imprimante = &ecran->imprimante_] { return imprimante->config(); },
            [ecran, s, construire, nom](tache::Issue<TicketPrinterConfig> r) {
                if (!ecran) return;
                // The job is queued only if the settings were read, they ask for this kind of
                // document to be relayed, the closing is stored under an id, and a database and a
                // session exist. In the other cases, a failed read of the settings included, the
                // PDF is built and printed from here.
                if (r.ok() && ApresPaiementService::relaie(*r, QStringLiteral("arret_caisse_pdf")) && s.arretId > 0 &&
                    ecran->db_ && ecran->session_) {
                    enfilerImpressionRelais(ecran, *ecran->db_, *ecran->session_, s.agentNom, s.arretId,
                                            QStringLiteral("arret_caisse_pdf"), s.netSystemeGlobal());
                    return;
                }
                // The PDF is built in the background, and the print dialog opens only in the
                // callback, after checking that the screen still exists and that the build
                // succeeded.
                tache::lancer(ecran, construire, [ecran, nom](tache::Issue<QByteArray> pdf) {
                    if (!ecran) return;
                    if (!pdf.ok()) {
                        BarreMessage::echec(ecran, pdf, QStringLiteral("Le PDF n'a pas pu être généré."));
                        return;
                    }
                    imprimerPdfAvecDialogue(ecran, *pdf, nom);
                });
            });
    });
    d->ouvrir();
}
