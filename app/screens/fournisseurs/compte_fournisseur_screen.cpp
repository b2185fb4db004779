/*
 * Shows the suppliers in a list beside the account of the chosen one, and hands payments, debits,
 * edits and removals to the supplier service. _charger reads suppliers and packaging types in one
 * task and stores them; rafraichirListe and rafraichirDetail then redraw both halves from etat_,
 * which also holds the search text and the selection. A write that succeeds does not patch the
 * widgets: it starts _charger again, so what is shown comes from a fresh read. disposer decides
 * whether the halves stand side by side or replace each other, and runs after each resize and each
 * rebuild of the detail.
 */
#include "screens/fournisseurs/compte_fournisseur_screen.h"

#include "core/utils/formatters.h"
#include "core/theme/app_theme.h"
#include "core/widgets/apparence.h"
#include "core/widgets/barre_message.h"
#include "core/widgets/confirmation.h"
#include "core/widgets/icones.h"
#include "core/widgets/indicateur.h"
#include "core/widgets/tache.h"
#include "screens/fournisseurs/dialogues_fournisseur.h"
#include "screens/shared/widgets/cadre_liste_periode.h"
#include "screens/shared/widgets/mise_en_page.h"
#include "services/commun/database_service.h"
#include "services/commun/droits_session.h"
#include "services/parametres/parametres_service.h"
#include "services/commun/session_utilisateur.h"
#include "screens/shared/widgets/barre_titre.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using namespace fournisseursetat;

QVariant FournisseursModel::data(const QModelIndex& i, int role) const {
    // A row past the end gives an empty value instead of reading outside the list: with 3
    // suppliers, rows 0 to 2 answer and row 3 does not.
    if (!i.isValid() || i.row() >= lignes().size()) return {};
    const Fournisseur& f = lignes().at(i.row());
    switch (role) {
        case Qt::DisplayRole:
            return f.nom;
        case SousTitreRole:
            return sousTitre(f);
        case InitialeRole:
            return initiale(f.nom);
        case EnDebitRole:
            // The comparison is strict, so a balance equal to a default-built amount does not
            // count as a debt and its subtitle keeps the secondary colour.
            return f.soldeCredit > Montant();
        case IdRole:
            return f.id;
        case Qt::UserRole:
            // Tells the delegate whether this row is the supplier selected in etat_. The view's
            // own selection is switched off, so this role is what tints the row.
            return choisie(f.id);
        default:
            return {};
    }
}

namespace {

// What one load brings back. Both lists travel together so that a successful read replaces them at
// the same moment and a failed one leaves both as they were.
struct ChargementFournisseurs {
    QList<Fournisseur> fournisseurs;
    QList<Emballage> emballages;
};

// A supplier row: the avatar, the name, its subtitle (red while the shop owes) and a chevron; the
// selected row tinted.
class DelegueFournisseur : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& o, const QModelIndex&) const override { return {o.rect.width(), 60}; }
    // Draws the whole row by hand, from back to front: card, disc and initial, name, subtitle,
    // chevron. Everything is placed from o.rect, so the row follows the panel when its width
    // changes, and the texts come from the model's roles.
    void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override {
        const ThemeTolvane& t = AppTheme::courant();
        // The view lends the same painter to other cells, so the pen, brush, font and antialiasing
        // changed below must be put back by the restore at the end; without it they would leak
        // into the next rows.
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const QRectF carte = QRectF(o.rect).adjusted(2, 2, -2, -2);
        const bool choisi = i.data(Qt::UserRole).toBool();
        QColor fond = choisi ? t.primaire : t.fondCarte;
        // The selected card is the primary colour made translucent, denser on a dark theme (90 of
        // 255) than on a light one (30), so that the text on top stays readable. Other cards keep
        // their opaque background.
        if (choisi) fond.setAlpha(t.sombre ? 90 : 30);
        p->setPen(QPen(choisi ? t.primaire : t.bordure, choisi ? 1.5 : 1));
        p->setBrush(fond);
        p->drawRoundedRect(carte, 10, 10);
        // The disc is 36 px wide and starts 18 px above the row's middle, which centres it: in a
        // 64 px row starting at 0 the middle is 31 and the disc covers 13 to 48.
        const QRect disque(o.rect.left() + 12, o.rect.center().y() - 18, 36, 36);
        p->setPen(Qt::NoPen);
        p->setBrush(t.sombre ? t.primaire : t.couleur(RoleCouleur::marine));
        p->drawEllipse(disque);
        QFont f = o.font;
        f.setBold(true);
        p->setFont(f);
        p->setPen(t.couleur(RoleCouleur::or_));
        p->drawText(disque, Qt::AlignCenter, i.data(FournisseursModel::InitialeRole).toString());
        const int gauche = disque.right() + 12;
        // The 30 px taken off the right keep the name clear of the chevron, drawn 26 px before the
        // edge. On a row 256 px wide, right() is 255, the disc ends at 47, the text starts at 59
        // and is 166 px wide, so it stops at 224 and the chevron starts at 229.
        const QRect zoneNom(gauche, o.rect.top() + 10, o.rect.right() - gauche - 30, 20);
        p->setPen(t.texte);
        // The text is shortened with the metrics of the bold font it is drawn in; measuring with
        // o.font would misjudge where the ellipsis has to fall.
        p->drawText(zoneNom, Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(f).elidedText(i.data().toString(), Qt::ElideRight, zoneNom.width()));
        QFont fs = o.font;
        fs.setPointSizeF(fs.pointSizeF() * 0.9);
        p->setFont(fs);
        p->setPen(i.data(FournisseursModel::EnDebitRole).toBool() ? t.couleur(RoleCouleur::erreur) : t.texteSecondaire);
        const QRect zoneSous(gauche, zoneNom.bottom() + 2, zoneNom.width(), 18);
        p->drawText(zoneSous, Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(fs).elidedText(i.data(FournisseursModel::SousTitreRole).toString(), Qt::ElideRight,
                                                zoneSous.width()));
        // The pixmap is asked for at the pixel ratio of the device being painted, so the chevron
        // stays sharp on a scaled display.
        p->drawPixmap(o.rect.right() - 26, o.rect.center().y() - 8,
                      icones::pixmap(icones::chevronDroit, t.texteSecondaire, 16, p->device()->devicePixelRatioF()));
        p->restore();
    }
};

// A small counter label. Its look hangs on the dynamic property "pilule", which a style sheet can
// match, and its object name lets it be found among its siblings.
QLabel* pilule(const QString& texte, QWidget* parent, const char* nom) {
    auto* l = new QLabel(texte, parent);
    l->setObjectName(QString::fromLatin1(nom));
    l->setProperty("pilule", true);
    return l;
}

}  // namespace

CompteFournisseurScreen::CompteFournisseurScreen(DatabaseService* db, const SessionUtilisateur* session,
                                                 const Horloge& horloge, QWidget* parent)
    : QWidget(parent), db_(db), session_(session) {
    setObjectName(QStringLiteral("CompteFournisseurScreen"));
    // The service needs both the database and the session, so it exists when both pointers are
    // given. Otherwise _service stays empty, and the methods that read or write test it before
    // they go further.
    if (db_ && session_) _service.emplace(*db_, *session_, horloge);
    // The widgets must exist before the load, because _charger switches the pages of corps_
    // straight away.
    construire();
    _charger();
}

void CompteFournisseurScreen::construire() {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(barreTitreActualiser(
        this, icones::immeuble, QStringLiteral("Compte Fournisseur"), [this] { _charger(); },
        QStringLiteral("barreTitreFournisseurs"), QStringLiteral("titreFournisseurs")));
    // The failure notice takes the same reload as the title bar, so a read can be started again
    // from either place.
    echec_ = new listeperiode::EchecLecture(this, QStringLiteral("les fournisseurs"), [this] { _charger(); });
    auto* bord = new QWidget(this);
    auto* b = new QVBoxLayout(bord);
    b->setContentsMargins(16, 10, 16, 0);
    b->addWidget(echec_);
    v->addWidget(bord);

    corps_ = new QStackedWidget(this);
    // Page order matters: the waiting page is index 0 and the suppliers tab index 1, and _charger
    // selects them by these numbers.
    corps_->addWidget(pageAttente(corps_));

    onglet_ = new QWidget(corps_);
    onglet_->setObjectName(QStringLiteral("FournisseursTab"));
    auto* h = new QHBoxLayout(onglet_);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);

    // onglet_ must already exist here, since the list panel and later the detail area take it as
    // their parent.
    construireListe();
    h->addWidget(panneauListe_);

    separateur_ = new QFrame(onglet_);
    separateur_->setObjectName(QStringLiteral("separateurFournisseurs"));
    separateur_->setFixedWidth(1);
    h->addWidget(separateur_);

    construireZoneDetail();
    h->addWidget(zoneDetail_, 1);
    corps_->addWidget(onglet_);
    v->addWidget(corps_, 1);
    v->addStretch();  // takes the room while a list never read gives way to the sentence
}

// List panel: the search, the new supplier button, the counters and the suppliers.
void CompteFournisseurScreen::construireListe() {
    panneauListe_ = new QWidget(onglet_);
    panneauListe_->setObjectName(QStringLiteral("panneauListe"));
    auto* vl = new QVBoxLayout(panneauListe_);
    vl->setContentsMargins(12, 12, 12, 12);
    vl->setSpacing(8);
    recherche_ = new QLineEdit(panneauListe_);
    recherche_->setObjectName(QStringLiteral("rechercheFournisseur"));
    recherche_->setPlaceholderText(QStringLiteral("Rechercher…"));
    recherche_->addAction(icones::icone(icones::loupe, [] { return AppTheme::courant().texteSecondaire; }),
                          QLineEdit::LeadingPosition);
    connect(recherche_, &QLineEdit::textChanged, this, [this](const QString& t) {
        // The text goes into etat_ first, because rafraichirListe asks it for the filtered
        // suppliers. Typing redraws the list alone; the detail on the right and the selection stay
        // as they are.
        etat_.definirRecherche(t);
        rafraichirListe();
    });
    vl->addWidget(recherche_);
    nouveau_ = miseenpage::bouton(QStringLiteral("Nouveau fournisseur"),
                                  {.nom = "nouveauFournisseur",
                                   .variante = "rempli",
                                   .glyphe = icones::ajouterCercle,
                                   .teinte = icones::teinte(RoleCouleur::texte)},
                                  panneauListe_);
    // Replaces the icon just created in the text colour by one in the colour meant for accent
    // backgrounds, because this button is filled.
    nouveau_->setIcon(icones::icone(icones::ajouterCercle, RoleCouleur::surAccent));
    connect(nouveau_, &QPushButton::clicked, this, [this] { _ouvrirFormFournisseur(std::nullopt); });
    vl->addWidget(nouveau_);
    auto* compteurs = new QHBoxLayout();
    compte_ = pilule(QString(), panneauListe_, "pilleCompte");
    debit_ = pilule(QString(), panneauListe_, "pilleDebit");
    compteurs->addWidget(compte_);
    compteurs->addWidget(debit_);
    compteurs->addStretch(1);
    vl->addLayout(compteurs);
    pileListe_ = new QStackedWidget(panneauListe_);
    // The view is page 0 of pileListe_ and the "Aucun fournisseur" label page 1; rafraichirListe
    // picks between them by index.
    vue_ = new QTableView(pileListe_);
    vue_->setObjectName(QStringLiteral("listeFournisseurs"));
    modele_ = new FournisseursModel(vue_);
    vue_->setModel(modele_);
    vue_->setItemDelegate(new DelegueFournisseur(vue_));
    vue_->horizontalHeader()->hide();
    vue_->verticalHeader()->hide();
    vue_->horizontalHeader()->setStretchLastSection(true);
    // With fixed sections the row height comes from the default size set below, 64 px, and not
    // from the delegate's size hint. The positions used in its paint fit inside that height.
    vue_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    vue_->verticalHeader()->setDefaultSectionSize(64);
    vue_->setShowGrid(false);
    // The selection lives in etat_ and the delegate draws it, so Qt's own selection and focus are
    // turned off; otherwise a second highlight could disagree with the first.
    vue_->setSelectionMode(QAbstractItemView::NoSelection);
    vue_->setFocusPolicy(Qt::NoFocus);
    vue_->setFrameShape(QFrame::NoFrame);
    // The id is read from the clicked row rather than worked out from its position, because the
    // rows are the filtered list: the first row after a search may be any supplier of the full
    // list.
    connect(vue_, &QTableView::clicked, this,
            [this](const QModelIndex& i) { selectionner(i.data(FournisseursModel::IdRole).toLongLong()); });
    pileListe_->addWidget(vue_);
    auto* aucun = new QLabel(QStringLiteral("Aucun fournisseur"), pileListe_);
    aucun->setObjectName(QStringLiteral("aucunFournisseur"));
    aucun->setAlignment(Qt::AlignCenter);
    apparence::ton(aucun, apparence::Ton::secondaire);
    pileListe_->addWidget(aucun);
    vl->addWidget(pileListe_, 1);
    panneauListe_->setFixedWidth(280);
}

// Detail area: the back bar of the narrow layout, then the panel.
void CompteFournisseurScreen::construireZoneDetail() {
    zoneDetail_ = new QWidget(onglet_);
    // This comes to 1020 px. The 281 matches the 280 px list and the 1 px separator, so the three
    // together stop growing at 1301 px.
    zoneDetail_->setMaximumWidth(1301 - 281);
    auto* vd = new QVBoxLayout(zoneDetail_);
    vd->setContentsMargins(0, 0, 0, 0);
    // The back bar sits outside the scroll area. Its button leads to a rebuild of the detail
    // panel, which deletes the panel's widgets, so a button placed inside would be destroyed
    // during its own click.
    barreRetour_ = new QFrame(zoneDetail_);
    barreRetour_->setObjectName(QStringLiteral("barreRetour"));
    auto* hr = new QHBoxLayout(barreRetour_);
    auto* retour = new QToolButton(barreRetour_);
    retour->setObjectName(QStringLiteral("retour"));
    retour->setProperty("variante", "icone");
    retour->setToolTip(QStringLiteral("Retour"));
    retour->setIcon(icones::icone(icones::chevronGauche, [] { return AppTheme::courant().texte; }));
    connect(retour, &QToolButton::clicked, this, [this] { selectionner(std::nullopt); });
    hr->addWidget(retour);
    nomRetour_ = new QLabel(barreRetour_);
    apparence::texte(nomRetour_, 16, 700);
    hr->addWidget(nomRetour_, 1);
    vd->addWidget(barreRetour_);
    // The scroll area starts without content; rafraichirDetail gives it a freshly built panel each
    // time.
    defilementDetail_ = miseenpage::zoneDefilante(nullptr, zoneDetail_, Qt::ScrollBarAsNeeded);
    defilementDetail_->setObjectName(QStringLiteral("defilementDetail"));
    vd->addWidget(defilementDetail_, 1);
}

// Starts a read of suppliers and packaging and redraws everything when it comes back. It serves
// the first opening, the refresh button, the retry and the end of each successful write.
void CompteFournisseurScreen::_charger() {
    chargement_ = true;
    // The waiting page covers the first load alone. Later reloads leave the current list on screen
    // until the new one arrives.
    if (premierChargement_) corps_->setCurrentIndex(0);
    // An earlier load that failed before anything was read may have hidden the body, so it is
    // shown again for the new attempt.
    corps_->show();
    if (!_service) return;
    // The task works on its own copy of the service and does not capture the screen. The database
    // service is copied as a pointer only, so it has to outlive the read.
    FournisseurService svc = *_service;
    DatabaseService* db = db_;
    tache::lancer(
        this,
        [svc, db]() mutable {
            ChargementFournisseurs c;
            c.fournisseurs = svc.getData().fournisseurs;
            c.emballages = ParametresLecture(*db).getEmballages();
            return c;
        },
        [this](tache::Issue<ChargementFournisseurs> r) {
            chargement_ = false;
            // A failed read keeps the suppliers shown and says so above them; never read, no "no
            // supplier" under the sentence.
            if (echec_->lu(r)) {
                etat_.remplacer(r->fournisseurs);
                emballages_ = r->emballages;
                // Once set, this stays true: a later failure then leaves the last suppliers
                // visible under the notice instead of hiding the body.
                lu_ = true;
            }
            premierChargement_ = false;
            corps_->setVisible(!echec_->masque(!lu_));
            corps_->setCurrentIndex(1);
            // The redraw comes after etat_ has been replaced, since both methods read from it. It
            // also runs after a failure, which shows the earlier content again.
            rafraichirListe();
            rafraichirDetail();
            // Counts loads that ended, failed ones included. It moves last, so whoever sees it
            // change finds the widgets already up to date.
            ++chargementsTermines_;
        });
}

// An id opens that supplier and nullopt closes the detail. Both halves are redrawn: the list to
// move the tint, the detail to build the new panel and, through disposer, to swap the halves on a
// narrow screen.
void CompteFournisseurScreen::selectionner(std::optional<qint64> id) {
    etat_.selectionner(id);
    rafraichirListe();
    rafraichirDetail();
}

void CompteFournisseurScreen::rafraichirListe() {
    // The right is asked again at each refresh instead of once at construction, so the button
    // follows what the session allows at that time.
    nouveau_->setVisible(droits::possede(session_, Droit::nouveauFournisseur));
    compte_->setText(etat_.texteCompte());
    const int enDebit = etat_.nombreEnDebit();
    // No supplier in debit hides the pill altogether instead of showing "0 en débit".
    debit_->setVisible(enDebit > 0);
    debit_->setText(QStringLiteral("%1 en débit").arg(enDebit));
    const QList<Fournisseur> f = etat_.filtres();
    modele_->definir(f, etat_.selectionId());
    // An empty result shows the label, whether there are no suppliers at all or the search matches
    // none of them.
    pileListe_->setCurrentIndex(f.isEmpty() ? 1 : 0);
}

void CompteFournisseurScreen::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    disposer();
}

// Chooses the layout from the screen's width and the selection. From 500 px up both halves show;
// at 499 px exactly one does, the list without a selection or the detail with one, and the detail
// then gets the back bar.
void CompteFournisseurScreen::disposer() {
    const bool large = width() >= 500;
    const bool avecDetail = etat_.selectionne().has_value();
    panneauListe_->setVisible(large || !avecDetail);
    // setFixedWidth sets the minimum as well as the maximum. On a narrow screen that would force
    // the panel to QWIDGETSIZE_MAX, so the next line puts the minimum back to 0 and leaves it free
    // to take the width there is.
    panneauListe_->setFixedWidth(large ? 280 : QWIDGETSIZE_MAX);
    if (!large) panneauListe_->setMinimumWidth(0);
    separateur_->setVisible(large);
    zoneDetail_->setVisible(large || avecDetail);
    barreRetour_->setVisible(!large && avecDetail);
}

// Builds the whole detail panel anew rather than updating labels, so colours, rights and amounts
// are worked out again each time. Pointers to widgets of the former panel must not be kept across
// a call.
void CompteFournisseurScreen::rafraichirDetail() {
    const std::optional<Fournisseur> sel = etat_.selectionne();
    auto* p = new QWidget();
    p->setObjectName(QStringLiteral("DetailPanel"));
    auto* v = new QVBoxLayout(p);
    v->setContentsMargins(20, 16, 20, 16);
    v->setSpacing(14);
    if (!sel) {
        construireAucuneSelection(v, p);
    } else {
        const Fournisseur& f = *sel;
        nomRetour_->setText(f.nom);
        construireEnteteDetail(v, p, f);
        // The two cards.
        QFrame* compte = construireCarteCompte(p, f);
        QFrame* emb = construireCarteEmballages(p, f);
        // The width is measured at the time of the rebuild. From 500 px the two cards share a row
        // equally, below that they are stacked; a width of 0, meaning no room given yet, counts as
        // wide.
        const int largeur = defilementDetail_->viewport()->width();
        if (largeur >= 500 || largeur == 0) {
            auto* cartes = new QHBoxLayout();
            cartes->setSpacing(16);
            cartes->addWidget(compte, 1);
            cartes->addWidget(emb, 1);
            v->addLayout(cartes);
        } else {
            v->addWidget(compte);
            v->addWidget(emb);
        }
        v->addStretch(1);
    }
    // QScrollArea takes ownership of the new panel and deletes the one it held. The panel's layout
    // is already in place, as Qt asks before setWidget.
    defilementDetail_->setWidget(p);
    panneau_ = p;
    // The selection may have appeared or gone since the last layout, so the visible halves are
    // decided again.
    disposer();
}

void CompteFournisseurScreen::construireAucuneSelection(QVBoxLayout* v, QWidget* p) {
    const ThemeTolvane& t = AppTheme::courant();
    // With one part of stretch above and two below, the prompt sits a third of the way down: 300
    // px to spare give 100 above and 200 below.
    v->addStretch(1);
    auto* ic = new QLabel(p);
    ic->setPixmap(icones::pixmap(icones::immeuble, t.texteSecondaire, 48, devicePixelRatioF()));
    ic->setAlignment(Qt::AlignCenter);
    v->addWidget(ic);
    auto* l = new QLabel(QStringLiteral("Sélectionnez un fournisseur"), p);
    l->setObjectName(QStringLiteral("aucuneSelection"));
    l->setAlignment(Qt::AlignCenter);
    apparence::ton(l, apparence::Ton::secondaire);
    v->addWidget(l);
    v->addStretch(2);
}

// The supplier's initial, name and phone, its action buttons, then its e-mail and address.
void CompteFournisseurScreen::construireEnteteDetail(QVBoxLayout* v, QWidget* p, const Fournisseur& f) {
    auto* entete = new QHBoxLayout();
    auto* avatar = new QLabel(initiale(f.nom), p);
    avatar->setObjectName(QStringLiteral("avatarFournisseur"));
    avatar->setFixedSize(52, 52);
    avatar->setAlignment(Qt::AlignCenter);
    entete->addWidget(avatar);
    auto* textes = new QVBoxLayout();
    auto* nom = new QLabel(f.nom, p);
    nom->setObjectName(QStringLiteral("nomFournisseur"));
    apparence::texte(nom, 20, 800);
    nom->setMinimumWidth(40);
    // The Ignored policy keeps a long name from widening the header and pushing the buttons out:
    // the label takes the room left, down to the 40 px set above.
    nom->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    textes->addWidget(nom);
    if (!f.telephone.isEmpty()) {
        auto* tel = new QLabel(f.telephone, p);
        apparence::ton(tel, apparence::Ton::secondaire);
        textes->addWidget(tel);
    }
    entete->addLayout(textes, 1);
    // Each button has its own cell: history and information in the first column, edit and delete
    // in the second. A button withheld for lack of a right does not move the others.
    auto* boutons = new QGridLayout();
    auto* hist = miseenpage::bouton(QStringLiteral("Historique"),
                                    {.nom = "historique",
                                     .variante = "contour",
                                     .glyphe = icones::horlogeRetour,
                                     .teinte = icones::teinte(RoleCouleur::texte)},
                                    p);
    connect(hist, &QPushButton::clicked, this, &CompteFournisseurScreen::_ouvrirHistorique);
    auto* info = miseenpage::bouton(QStringLiteral("Informations"),
                                    {.nom = "informations",
                                     .variante = "contour",
                                     .glyphe = icones::info,
                                     .teinte = icones::teinte(RoleCouleur::texte)},
                                    p);
    connect(info, &QPushButton::clicked, this, &CompteFournisseurScreen::_ouvrirInformations);
    boutons->addWidget(hist, 0, 0);
    boutons->addWidget(info, 1, 0);
    if (droits::possede(session_, Droit::modifierFournisseur)) {
        auto* mod = miseenpage::bouton(QStringLiteral("Modifier"),
                                       {.nom = "modifier",
                                        .variante = "contour",
                                        .glyphe = icones::crayon,
                                        .teinte = icones::teinte(RoleCouleur::texte)},
                                       p);
        // The lambda keeps its own copy of the supplier. The reference f points into a local
        // variable of rafraichirDetail, gone long before the click.
        connect(mod, &QPushButton::clicked, this, [this, f] { _ouvrirFormFournisseur(f); });
        boutons->addWidget(mod, 0, 1);
    }
    if (droits::possede(session_, Droit::supprimerFournisseur)) {
        auto* sup = miseenpage::bouton(QStringLiteral("Supprimer"),
                                       {.nom = "supprimer",
                                        .variante = "danger",
                                        .glyphe = icones::corbeille,
                                        .teinte = icones::teinte(RoleCouleur::texte)},
                                       p);
        // Same change of tint as for the new supplier button, since the danger button is filled
        // too.
        sup->setIcon(icones::icone(icones::corbeille, RoleCouleur::surAccent));
        connect(sup, &QPushButton::clicked, this, &CompteFournisseurScreen::_confirmerSupprimer);
        boutons->addWidget(sup, 1, 1);
    }
    entete->addLayout(boutons);
    v->addLayout(entete);
    // Without e-mail and address the row is not created, so it leaves no empty gap above the
    // cards; with one of them, only that one is shown.
    if (!f.email.isEmpty() || !f.adresse.isEmpty()) {
        auto* puces = new QHBoxLayout();
        if (!f.email.isEmpty()) {
            auto* e = new QLabel(QStringLiteral("✉  ") + f.email, p);
            e->setObjectName(QStringLiteral("puceEmail"));
            puces->addWidget(e);
        }
        if (!f.adresse.isEmpty()) {
            auto* a = new QLabel(QStringLiteral("⌖  ") + f.adresse, p);
            a->setObjectName(QStringLiteral("puceAdresse"));
            puces->addWidget(a);
        }
        puces->addStretch(1);
        v->addLayout(puces);
    }
}

QFrame* CompteFournisseurScreen::construireCarteCompte(QWidget* p, const Fournisseur& f) {
    auto* compte = new QFrame(p);
    compte->setObjectName(QStringLiteral("carteCompte"));
    // The property is set once while building and never updated, because a changed balance comes
    // with a reload and hence a new card.
    compte->setProperty("du", f.soldeCredit > Montant());
    auto* vc = new QVBoxLayout(compte);
    vc->setContentsMargins(16, 14, 16, 14);
    auto* tc = new QLabel(QStringLiteral("Compte financier"), compte);
    apparence::texte(tc, 14, 700);
    apparence::ton(tc, apparence::Ton::accent);
    vc->addWidget(tc);
    auto* lib = new QLabel(QStringLiteral("Solde dû"), compte);
    apparence::ton(lib, apparence::Ton::secondaire);
    vc->addWidget(lib);
    auto* solde = new QLabel(Formatters::fcfa(f.soldeCredit), compte);
    solde->setObjectName(QStringLiteral("soldeDu"));
    apparence::texte(solde, 26, 800);
    // An amount owed is red; a balance that is nil or below turns green, by the same strict test
    // as in the list.
    apparence::ton(solde, f.soldeCredit > Montant() ? apparence::Ton::erreur : apparence::Ton::succes);
    vc->addWidget(solde);
    vc->addStretch(1);
    auto* actions = new QHBoxLayout();
    auto* payer = new QPushButton(QStringLiteral("Paiement"), compte);
    payer->setObjectName(QStringLiteral("paiement"));
    payer->setProperty("variante", "succes");
    // The handlers take no supplier: they ask etat_ for the selected one when clicked. Both
    // buttons are offered whatever the balance.
    connect(payer, &QPushButton::clicked, this, &CompteFournisseurScreen::_ouvrirPaiement);
    auto* debiter = new QPushButton(QStringLiteral("Débit"), compte);
    debiter->setObjectName(QStringLiteral("debit"));
    debiter->setProperty("variante", "dangerContour");
    connect(debiter, &QPushButton::clicked, this, &CompteFournisseurScreen::_ouvrirDebit);
    actions->addWidget(payer, 1);
    actions->addWidget(debiter, 1);
    vc->addLayout(actions);
    return compte;
}

QFrame* CompteFournisseurScreen::construireCarteEmballages(QWidget* p, const Fournisseur& f) {
    auto* emb = new QFrame(p);
    emb->setObjectName(QStringLiteral("carteEmballages"));
    const int total = f.totalEmballagesEnCours();
    emb->setProperty("enCours", total >= 1);
    auto* ve = new QVBoxLayout(emb);
    ve->setContentsMargins(16, 14, 16, 14);
    auto* te = new QLabel(QStringLiteral("Emballages / Consignes"), emb);
    apparence::texte(te, 14, 700);
    apparence::ton(te, apparence::Ton::avertissement);
    ve->addWidget(te);
    // Without packaging rows the sentence replaces the table, centred between two equal stretches
    // so that the card keeps its balance beside the other one.
    if (f.emballages.isEmpty()) {
        auto* vide = new QLabel(QStringLiteral("Aucun emballage en cours."), emb);
        vide->setObjectName(QStringLiteral("aucunEmballage"));
        vide->setAlignment(Qt::AlignCenter);
        apparence::ton(vide, apparence::Ton::secondaire);
        ve->addStretch(1);
        ve->addWidget(vide);
        ve->addStretch(1);
    } else {
        auto* g = new QGridLayout();
        const QStringList titres{QStringLiteral("Produit"), QStringLiteral("Reçu"), QStringLiteral("Rendu"),
                                 QStringLiteral("En cours")};
        for (int c = 0; c < titres.size(); ++c) {
            auto* h = new QLabel(titres[c], emb);
            apparence::texte(h, 12, 700);
            apparence::ton(h, apparence::Ton::secondaire);
            g->addWidget(h, 0, c, c == 0 ? Qt::AlignLeft : Qt::AlignRight);
        }
        // Row 0 holds the column titles, so the packaging rows start at 1.
        int r = 1;
        for (const FournisseurEmballage& e : f.emballages) {
            g->addWidget(new QLabel(e.nom, emb), r, 0);
            g->addWidget(new QLabel(QString::number(e.qteEnvoyees), emb), r, 1, Qt::AlignRight);
            auto* rendu = new QLabel(QString::number(e.qteRetournees), emb);
            apparence::ton(rendu, apparence::Ton::succes);
            g->addWidget(rendu, r, 2, Qt::AlignRight);
            auto* enCours = new QLabel(QString::number(e.enCours()), emb);
            // The packaging id goes into the object name, so each cell can be found on its own: id
            // 7 gives "enCours_7".
            enCours->setObjectName(QStringLiteral("enCours_%1").arg(e.emballageId));
            apparence::texte(enCours, 14, 700);
            // One unit or more still out is shown as a warning; nothing out, or more returned than
            // received, shows as settled.
            apparence::ton(enCours, e.enCours() >= 1 ? apparence::Ton::avertissement : apparence::Ton::succes);
            g->addWidget(enCours, r, 3, Qt::AlignRight);
            ++r;
        }
        ve->addLayout(g);
        // Rows can exist with nothing left out, when all was returned; the table then stands
        // without the badge.
        if (total > 0) {
            auto* badge = new QLabel(QStringLiteral("Total en cours : %1").arg(total), emb);
            badge->setObjectName(QStringLiteral("badgeTotalEmballages"));
            ve->addWidget(badge, 0, Qt::AlignRight);
        }
        ve->addStretch(1);
    }
    return emb;
}

void CompteFournisseurScreen::enregistrerMouvement(const QString& type, Montant montant, const QString& motif,
                                                   const QList<RetourSaisi>& retours,
                                                   std::function<void(IssueEnregistrement)> fin) {
    // Common path of payments and debits. Each way out calls fin, so the dialogue that waits for
    // the answer gets one: at once with a default result when there is no service or selection,
    // else when the write ends.
    const std::optional<Fournisseur> sel = etat_.selectionne();
    if (!_service || !sel) return fin({});
    FournisseurService svc = *_service;
    // The id is taken before the task starts, so selecting another supplier meanwhile cannot
    // redirect the entry.
    const qint64 id = sel->id;
    tache::lancer(
        this,
        [svc, id, type, montant, motif, retours]() mutable { svc.saveTransaction(id, type, montant, motif, retours); },
        [this, fin](tache::Issue<std::monostate> r) {
            const bool ok = r.ok();
            // A reload follows a successful write alone. After a failure nothing changed on
            // screen, and the dialogue receives the error text through fin.
            if (ok) _charger();
            fin({ok, tache::texteEchec(r, QString())});
        });
}

void CompteFournisseurScreen::_ouvrirPaiement() {
    const std::optional<Fournisseur> sel = etat_.selectionne();
    if (!sel) return;
    // The callback can outlive the screen, so it holds a QPointer, which turns null when the
    // screen is destroyed. In that case fin still gets a default answer.
    QPointer<CompteFournisseurScreen> moi(this);
    (new DialogPaiementFournisseur(this, *sel,
                                   [moi](Montant m, const QString& motif, const QList<RetourSaisi>& retours,
                                         std::function<void(IssueEnregistrement)> fin) {
                                       if (!moi) return fin({});
                                       moi->enregistrerMouvement(QStringLiteral("paiement"), m, motif, retours,
                                                                 std::move(fin));
                                   }))
        ->ouvrir();
}

void CompteFournisseurScreen::_ouvrirDebit() {
    if (!etat_.selectionne()) return;
    QPointer<CompteFournisseurScreen> moi(this);
    (new DialogDebitFournisseur(this, [moi](Montant m, const QString& motif,
                                            std::function<void(IssueEnregistrement)> fin) {
        if (!moi) return fin({});
        // A debit carries no returned packaging, hence the empty list, whereas a payment passes on
        // the returns typed in its dialogue.
        moi->enregistrerMouvement(QStringLiteral("debit"), m, motif, {}, std::move(fin));
    }))->ouvrir();
}

// Serves both creation and editing: nullopt opens an empty form and a supplier opens it for
// changes. The packaging types come from the last successful load.
void CompteFournisseurScreen::_ouvrirFormFournisseur(const std::optional<Fournisseur>& f) {
    if (!_service) return;
    QPointer<CompteFournisseurScreen> moi(this);
    FournisseurService svc = *_service;
    (new FormFournisseur(
         this, f, emballages_,
         [moi, svc](const SaisieFournisseur& s, std::function<void(std::optional<qint64>, QString)> fin) mutable {
             if (!moi) return fin(std::nullopt, QString());
             tache::lancer(
                 moi, [svc, s]() mutable { return svc.saveFournisseur(s); },
                 [moi, fin](tache::Issue<qint64> r) {
                     // The value is there only when the write succeeded, so its presence decides
                     // both the reload and what the form is told.
                     const std::optional<qint64> id = r.valeur;
                     if (id) {
                         // The saved supplier is selected before the reload, whose redraw then
                         // reads that selection; a supplier just created can thus open without a
                         // click.
                         moi->etat_.selectionner(*id);
                         moi->_charger();
                     }
                     fin(id, tache::texteEchec(r, QString()));
                 });
         }))
        ->ouvrir();
}

void CompteFournisseurScreen::_confirmerSupprimer() {
    const std::optional<Fournisseur> sel = etat_.selectionne();
    if (!sel || !_service) return;
    // The id is fixed when the question is asked, so the answer applies to the supplier named in
    // it.
    const qint64 id = sel->id;
    FournisseurService svc = *_service;
    confirmer(this,
              {QStringLiteral("Supprimer ce fournisseur ?"),
               QStringLiteral("Le fournisseur \"%1\" sera désactivé.\nCette action est irréversible.").arg(sel->nom),
               QStringLiteral("Supprimer")},
              [this, id, svc](bool oui) mutable {
                  if (!oui) return;
                  tache::lancer(
                      this, [svc, id]() mutable { return svc.supprimerFournisseur(id); },
                      [this](tache::Issue<std::monostate> r) {
                          if (r.ok()) {
                              // The selection is cleared before the reload, so the detail does not
                              // go on showing a supplier that was just removed.
                              etat_.selectionner(std::nullopt);
                              _charger();
                          } else if (r.refus) {
                              // A refusal brings its own explanation, shown as it is; the supplier
                              // stays selected and nothing is reloaded.
                              BarreMessage::erreur(this, r.erreur);
                          }
                      });
              });
}

void CompteFournisseurScreen::_ouvrirHistorique() {
    const std::optional<Fournisseur> sel = etat_.selectionne();
    if (!sel || !_service) return;
    // The dialogue is given a function that reads the history, not the history itself. The
    // function holds the id and a copy of the service, so it does not depend on the screen.
    FournisseurService svc = *_service;
    const qint64 id = sel->id;
    (new DialogHistoriqueFournisseur(this, *sel, [svc, id]() mutable { return svc.getHistorique(id); }))->ouvrir();
}

void CompteFournisseurScreen::_ouvrirInformations() {
    // Needs no service: the dialogue shows the supplier as last loaded, without a new read.
    const std::optional<Fournisseur> sel = etat_.selectionne();
    if (!sel) return;
    (new DialogInformationsFournisseur(this, *sel))->ouvrir();
}
