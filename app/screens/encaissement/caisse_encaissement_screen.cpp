/*
 * Lets a cashier choose one or more waiting sales, set the client, discount and payment mode, take
 * the payment and then deal with the receipt. The widgets are built once; the data sits in etat_,
 * to which taps and typing are passed and which answers with a change signal. montrer turns the
 * scope carried by that signal into the redraw of one part or of the whole screen. Writing the
 * state back into a field must not come round as fresh input, hence the comparisons, the blocked
 * signals and the choice of signals connected. The payment dialog works on the same state, and
 * when that state announces a recorded payment the receipt question opens.
 */
#include "screens/encaissement/caisse_encaissement_screen.h"

#include "core/utils/formatters.h"
#include "core/theme/app_theme.h"
#include "core/widgets/confirmation.h"
#include "screens/shared/widgets/apercu_tickets.h"
#include "screens/shared/widgets/cadre_liste_periode.h"
#include "core/widgets/apparence.h"
#include "core/widgets/barre_message.h"
#include "core/widgets/dialogue_superpose.h"
#include "core/widgets/icones.h"
#include "core/widgets/indicateur.h"
#include "core/widgets/largeur_dialogue.h"
#include "screens/shared/widgets/mise_en_page.h"
#include "screens/shared/widgets/relais_impression.h"
#include "core/widgets/tache.h"
#include "models/avoir.h"
#include "models/recu_vente_data.h"
#include "screens/encaissement/dialog_paiement_encaissement.h"
#include "screens/shared/retour_lien.h"
#include "screens/shared/session_shell.h"
#include "screens/shared/formats_vente.h"
#include "services/retours/avoirs_service.h"
#include "services/encaissement/caisse_encaissement_service.h"
#include "services/caisse/caisse_service.h"
#include "services/clients/clients_service.h"
#include "services/commun/database_service.h"
#include "services/parametres/parametres_service.h"
#include "services/commun/session_utilisateur.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QSet>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace ecran_encaissement {

// These two values travel as item data of the payment mode box to definirModePaiement, and
// kCreditEnc is compared with the mode the state returns. They must stay equal to the values the
// state uses, or the box would show the wrong mode.
const QString kComptantEnc = QStringLiteral("cash");
const QString kCreditEnc = QStringLiteral("credit");

QColor accentEnc(const ThemeTolvane& t) { return t.couleur(RoleCouleur::accent); }
QColor teinteChoixEnc(const ThemeTolvane& t) { return t.couleur(RoleCouleur::selection); }
QColor vertEnc(const ThemeTolvane& t) { return t.couleur(RoleCouleur::succes); }
QColor rougeEnc(const ThemeTolvane& t) { return t.couleur(RoleCouleur::erreur); }

// Fixes the thickness alone; the length is left to the layout the rule is placed in.
QFrame* regleEncaissement(Qt::Orientation o, int epaisseur, QWidget* parent) {
    auto* f = new QFrame(parent);
    f->setObjectName(QStringLiteral("regleEncaissement"));
    if (o == Qt::Horizontal)
        f->setFixedHeight(epaisseur);
    else
        f->setFixedWidth(epaisseur);
    return f;
}

// A header bar of a column: its icon and its title (and, at the right, what the caller adds).
QWidget* enteteColonne(icones::Glyphe g, QLabel*& titre, QWidget* parent, QHBoxLayout** rangee = nullptr) {
    auto* barre = new QWidget(parent);
    barre->setObjectName(QStringLiteral("enteteColonne"));
    barre->setAttribute(Qt::WA_StyledBackground);
    barre->setFixedHeight(48);
    auto* h = new QHBoxLayout(barre);
    h->setContentsMargins(14, 0, 14, 0);
    h->setSpacing(8);
    auto* icone = new QLabel(barre);
    icones::poser(
        icone, g, [] { return accentEnc(AppTheme::courant()); }, 20);
    titre = new QLabel(barre);
    apparence::texte(titre, 15, 800);
    h->addWidget(icone);
    h->addWidget(titre, 1);
    // Handed out so that the caller can add to the bar. The title has the stretch, so whatever is
    // added after it is pushed to the right edge; construireFile puts the sum of the listed sales
    // there.
    if (rangee) *rangee = h;
    return barre;
}

// A column's scrolling list of rows, top-aligned; `lignes` gets the layout the rows go in.
QScrollArea* zoneDeLignes(QWidget* parent, QVBoxLayout*& lignes) {
    auto* zone = miseenpage::zoneDefilante(nullptr, parent);
    auto* contenu = new QWidget(zone);
    contenu->setObjectName(QStringLiteral("colonneEncaissement"));
    auto* vc = new QVBoxLayout(contenu);
    vc->setContentsMargins(0, 0, 0, 0);
    vc->setSpacing(0);
    // The rows have a layout of their own, apart from the stretch that holds them at the top.
    // viderRangees can therefore empty it completely without removing that stretch.
    lignes = new QVBoxLayout();
    lignes->setSpacing(0);
    vc->addLayout(lignes);
    vc->addStretch(1);
    zone->setWidget(contenu);
    return zone;
}

QLabel* indiceEnc(const QString& texte, QWidget* parent, const QString& nom) {
    auto* l = new QLabel(texte, parent);
    l->setObjectName(nom);
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
    apparence::ton(l, apparence::Ton::secondaire);
    return l;
}

void viderRangees(QVBoxLayout* l) {
    while (l->count() > 0) {
        QLayoutItem* it = l->takeAt(0);
        // Later: the row may be the one whose tap is being handled.
        if (QWidget* w = it->widget()) {
            // Detached at once and deleted later: the old row no longer belongs to the column when
            // the new rows come in, yet it stays a valid object until control is back in the event
            // loop.
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
        // takeAt hands the item over to the caller, and deleting it doesn't delete the widget it
        // held. Only widgets are dealt with here, so each row of these lists must be added as a
        // single widget, not as a bare layout.
        delete it;
    }
}

// A field and its unit in one frame.
QFrame* avecSuffixe(QLineEdit* champ, const QString& suffixe, int largeur, QWidget* parent) {
    // The frame becomes the field's parent and so its owner, which is why the discount fields can
    // be created without one.
    auto* cadre = new QFrame(parent);
    cadre->setObjectName(QStringLiteral("champSuffixe"));
    cadre->setFixedWidth(largeur);
    auto* h = new QHBoxLayout(cadre);
    h->setContentsMargins(4, 0, 6, 0);
    h->setSpacing(2);
    champ->setParent(cadre);
    champ->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    h->addWidget(champ, 1);
    h->addWidget(new QLabel(suffixe, cadre));
    return cadre;
}

// A row of the pending-sales list; a tap chooses or releases the sale unless a colleague holds it.
class LigneFile : public QFrame {
public:
    LigneFile(std::function<void()> tap, QWidget* parent) : QFrame(parent), tap_(std::move(tap)) {
        setCursor(Qt::PointingHandCursor);
    }
    // False while a colleague holds the sale. The row then ignores taps, but its delete button is
    // a widget of its own and keeps working.
    bool actif = true;

protected:
    void mouseReleaseEvent(QMouseEvent* e) override {
        // Acts on release, and only if the pointer is still inside, so a press dragged off the row
        // chooses nothing. The tap can rebuild the list and retire this very row; the call on the
        // next line remains valid because viderRangees defers the deletion.
        if (e->button() == Qt::LeftButton && actif && rect().contains(e->pos()) && tap_) tap_();
        QFrame::mouseReleaseEvent(e);
    }

private:
    std::function<void()> tap_;
};

// The client picker's rows: name in bold, telephone under it, the balance at the right.
class ClientDelegue : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& o, const QModelIndex& i) const override {
        // The height depends on the telephone, kept in UserRole + 1: 44 for a single line, 56 when
        // there is a number to write under the name. paint splits its area by the same test.
        return {o.rect.width(), i.data(Qt::UserRole + 1).toString().isEmpty() ? 44 : 56};
    }
    void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override {
        const ThemeTolvane& t = AppTheme::courant();
        p->save();
        if (o.state & QStyle::State_MouseOver) p->fillRect(o.rect, teinteChoixEnc(t));
        const QRect z = o.rect.adjusted(12, 6, -12, -6);
        const QString nom = i.data(Qt::DisplayRole).toString();
        const QString tel = i.data(Qt::UserRole + 1).toString();
        // _choisirClient stores the balance in UserRole + 2 as a whole number of centimes; both
        // sides must keep to that unit.
        const Montant solde = Montant::centimes(i.data(Qt::UserRole + 2).toLongLong());
        QString droite;
        QColor couleur;
        // A positive balance is money the client owes, a negative one is credit in the client's
        // favour. The sign is carried by the word and the colour, so a balance of -250000 centimes
        // is written as "Avoir" followed by the amount without its minus.
        if (solde > Montant()) {
            droite = QStringLiteral("Doit ") + texteMontant(solde, StyleMontant::ecran);
            couleur = rougeEnc(t);
        } else if (solde < Montant()) {
            droite = QStringLiteral("Avoir ") + texteMontant(solde.abs(), StyleMontant::ecran);
            couleur = vertEnc(t);
        } else {
            droite = QStringLiteral("Soldé");
            couleur = t.texteSecondaire;
        }
        QFont f = o.font;
        f.setBold(true);
        // The right-hand text is measured first, in the bold font it is drawn with, because the
        // name gets what is left. In a row 400 wide the inner area is 376; a balance 90 wide
        // reserves 94, and the name has 376 - 94 - 10 = 272 before it is cut short.
        const int wd = QFontMetrics(f).horizontalAdvance(droite) + 4;
        p->setFont(f);
        p->setPen(couleur);
        p->drawText(QRect(z.right() - wd, z.top(), wd, z.height()), Qt::AlignRight | Qt::AlignVCenter, droite);
        p->setPen(t.texte);
        const int wg = z.width() - wd - 10;
        // Without a telephone the name is centred over the full height. With one, the inner height
        // of 56 - 12 = 44 is shared in two halves of 22.
        const QRect haut =
            tel.isEmpty() ? QRect(z.left(), z.top(), wg, z.height()) : QRect(z.left(), z.top(), wg, z.height() / 2);
        p->drawText(haut, Qt::AlignLeft | Qt::AlignVCenter, QFontMetrics(f).elidedText(nom, Qt::ElideRight, wg));
        if (!tel.isEmpty()) {
            p->setFont(o.font);
            p->setPen(t.texteSecondaire);
            p->drawText(QRect(z.left(), z.top() + z.height() / 2, wg, z.height() / 2), Qt::AlignLeft | Qt::AlignVCenter,
                        tel);
        }
        // Drawn on the item's own rectangle and not on the inset one, so the separators run the
        // full width of the list.
        p->setPen(t.bordure);
        p->drawLine(o.rect.bottomLeft(), o.rect.bottomRight());
        p->restore();
    }
};

}  // namespace ecran_encaissement

using namespace ecran_encaissement;

// ---- Construction ----

CaisseEncaissementScreen::CaisseEncaissementScreen(DatabaseService* db, const SessionUtilisateur* session,
                                                   ImprimanteTicket& imprimante, const Horloge& horloge, bool embedded,
                                                   QWidget* parent)
    : QWidget(parent),
      db_(db),
      session_(session),
      horloge_(horloge),
      embedded_(embedded),
      etat_(new EncaissementEtat(db, session, imprimante, horloge, this)) {
    setObjectName(QStringLiteral("CaisseEncaissementScreen"));
    // A subclass of QWidget doesn't paint a style sheet background by itself; this attribute makes
    // it do so.
    setAttribute(Qt::WA_StyledBackground);
    // Comes before the connections and charger: the refresh methods use the widgets without
    // testing them for null.
    construire();
    connect(etat_, &EncaissementEtat::change, this, &CaisseEncaissementScreen::montrer);
    connect(etat_, &EncaissementEtat::message, this, &CaisseEncaissementScreen::_snack);
    connect(etat_, &EncaissementEtat::avertissement, this,
            [this](const QString& texte, const QString& titre) { _dialogAvertissement(texte, titre); });
    // The receipt question comes first and the request to close follows from its callback, once
    // the receipt has been skipped, previewed or printed. An embedded screen would otherwise ask
    // to be closed while the question is still open. A screen that isn't embedded stays where it
    // is.
    connect(etat_, &EncaissementEtat::encaissementEnregistre, this, [this](const EncaissementEtat::Recu& recu) {
        // The ticket's end may come once the screen is gone.
        QPointer<CaisseEncaissementScreen> g(this);
        _imprimerTicketCaisse(recu, [g] {
            if (g && g->embedded_) Q_EMIT g->fermetureDemandee();
        });
    });
    // Placed last, so that whatever the loading announces finds the signals already connected.
    etat_->charger();
}

CaisseEncaissementScreen::~CaisseEncaissementScreen() = default;

void CaisseEncaissementScreen::construire() {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    // Page 0 is the waiting spinner and page 1 the working screen; rafraichir selects them by
    // these numbers, so the order in which they are added matters.
    pages_ = new QStackedWidget(this);
    v->addWidget(pages_);
    auto* attente = new QWidget(pages_);
    auto* va = new QVBoxLayout(attente);
    va->addWidget(new Indicateur(36, {}, attente), 0, Qt::AlignCenter);
    pages_->addWidget(attente);

    auto* corps = new QWidget(pages_);
    auto* h = new QHBoxLayout(corps);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    // The list and the chosen sales side by side, or one above the other on a narrow post.
    auto* gauche = new QWidget(corps);
    // Holds the first two columns apart from the detail, so adapterLargeur can stack them by
    // changing the direction of this one layout, without moving any widget.
    gaucheLayout_ = new QBoxLayout(QBoxLayout::LeftToRight, gauche);
    gaucheLayout_->setContentsMargins(0, 0, 0, 0);
    gaucheLayout_->setSpacing(0);
    colFile_ = construireFile();
    colChoisies_ = construireChoisies();
    regleColonnes_ = regleEncaissement(Qt::Vertical, 2, gauche);
    // There is a rule for each arrangement, vertical between side-by-side columns and horizontal
    // between stacked ones. adapterLargeur shows one and hides the other.
    regleEmpilee_ = regleEncaissement(Qt::Horizontal, 2, gauche);
    regleEmpilee_->hide();
    gaucheLayout_->addWidget(colFile_, 3);
    gaucheLayout_->addWidget(regleColonnes_);
    gaucheLayout_->addWidget(regleEmpilee_);
    gaucheLayout_->addWidget(colChoisies_, 2);
    h->addWidget(gauche);
    h->addWidget(regleEncaissement(Qt::Vertical, 2, corps));
    pileDetail_ = new QStackedWidget(corps);
    // Index 0 is the hint and index 1 the detail. The detail has the row's only stretch, so all
    // the width the fixed columns leave goes to it.
    pileDetail_->addWidget(indiceEnc(QStringLiteral("Choisissez une ou plusieurs commandes à encaisser"), pileDetail_,
                                     QStringLiteral("indiceDetail")));
    pileDetail_->addWidget(construireDetail());
    h->addWidget(pileDetail_, 1);
    pages_->addWidget(corps);
}

QWidget* CaisseEncaissementScreen::construireFile() {
    auto* col = new QWidget(this);
    col->setObjectName(QStringLiteral("colonneEncaissement"));
    col->setAttribute(Qt::WA_StyledBackground);
    col->setFixedWidth(320);
    col->setMinimumHeight(120);
    auto* v = new QVBoxLayout(col);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    QHBoxLayout* rangee = nullptr;
    // enteteColonne creates the title label and returns it through its reference parameter, so
    // titreFile_ can't be used before this call.
    v->addWidget(enteteColonne(icones::attente, titreFile_, col, &rangee));
    titreFile_->setObjectName(QStringLiteral("titreFile"));
    sommeFile_ = new QLabel(col);
    sommeFile_->setObjectName(QStringLiteral("sommeFile"));
    apparence::texte(sommeFile_, 0, 800);
    apparence::ton(sommeFile_, apparence::Ton::accent);
    rangee->addWidget(sommeFile_);

    auto* zoneRecherche = new QWidget(col);
    auto* hr = new QHBoxLayout(zoneRecherche);
    hr->setContentsMargins(10, 8, 10, 8);
    rechercheCtrl_ = new QLineEdit(zoneRecherche);
    rechercheCtrl_->setObjectName(QStringLiteral("rechercheFile"));
    rechercheCtrl_->setPlaceholderText(QStringLiteral("Rechercher par N° de ticket ou serveur…"));
    rechercheCtrl_->addAction(icones::icone(icones::loupe, RoleCouleur::texteSecondaire), QLineEdit::LeadingPosition);
    rechercheCtrl_->installEventFilter(this);
    // textChanged rather than textEdited: the eventFilter empties the field with clear(), which
    // emits only the former, and the state has to learn of that too.
    connect(rechercheCtrl_, &QLineEdit::textChanged, etat_, &EncaissementEtat::definirRecherche);
    hr->addWidget(rechercheCtrl_);
    v->addWidget(zoneRecherche);

    // Index 0 is the message for an empty list, index 1 the rows. The text of the message is set
    // at each refresh, because it depends on why the list is empty.
    pileFile_ = new QStackedWidget(col);
    videFile_ = indiceEnc(QString(), pileFile_, QStringLiteral("videFile"));
    pileFile_->addWidget(videFile_);
    pileFile_->addWidget(zoneDeLignes(pileFile_, lignesFile_));
    v->addWidget(pileFile_, 1);
    return col;
}

QWidget* CaisseEncaissementScreen::construireChoisies() {
    auto* col = new QWidget(this);
    col->setObjectName(QStringLiteral("colonneEncaissement"));
    col->setAttribute(Qt::WA_StyledBackground);
    col->setFixedWidth(300);
    auto* v = new QVBoxLayout(col);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(enteteColonne(icones::listeCochee, titreChoisies_, col));
    titreChoisies_->setObjectName(QStringLiteral("titreChoisies"));
    pileChoisies_ = new QStackedWidget(col);
    pileChoisies_->addWidget(indiceEnc(QStringLiteral("Cochez une ou plusieurs commandes à gauche"), pileChoisies_,
                                       QStringLiteral("indiceChoisies")));
    pileChoisies_->addWidget(zoneDeLignes(pileChoisies_, lignesChoisies_));
    v->addWidget(pileChoisies_, 1);

    // Kept outside the stack, under it, so that it stays in place while the rows scroll. It is
    // hidden when no sale is chosen.
    piedChoisies_ = new QWidget(col);
    auto* vp = new QVBoxLayout(piedChoisies_);
    vp->setContentsMargins(0, 0, 0, 0);
    vp->setSpacing(0);
    vp->addWidget(regleEncaissement(Qt::Horizontal, 1, piedChoisies_));
    auto* hp = new QHBoxLayout();
    hp->setContentsMargins(14, 12, 14, 12);
    auto* libelle = new QLabel(QStringLiteral("Total"), piedChoisies_);
    apparence::texte(libelle, 0, 700);
    totalChoisies_ = new QLabel(piedChoisies_);
    totalChoisies_->setObjectName(QStringLiteral("totalChoisies"));
    apparence::texte(totalChoisies_, 16, 800);
    hp->addWidget(libelle);
    hp->addStretch(1);
    hp->addWidget(totalChoisies_);
    vp->addLayout(hp);
    v->addWidget(piedChoisies_);
    return col;
}

QWidget* CaisseEncaissementScreen::construireDetail() {
    auto* d = new QWidget(this);
    auto* v = new QVBoxLayout(d);
    v->setContentsMargins(18, 14, 18, 14);
    v->setSpacing(12);
    titreDetail_ = new QLabel(d);
    titreDetail_->setObjectName(QStringLiteral("titreDetail"));
    apparence::texte(titreDetail_, 18, 800);
    v->addWidget(titreDetail_);
    v->addLayout(construireClient(d));
    // The one part with a stretch: the basket takes the height left over while the client row and
    // the totals keep theirs.
    v->addWidget(construirePanier(d), 1);
    v->addWidget(regleEncaissement(Qt::Horizontal, 1, d));
    // The member is assigned only when construirePaiement returns, and that method already calls
    // placerPaiement. This is why placerPaiement and eventFilter test it for null. The first
    // arrangement is thus the wide one, and the zone's first resize corrects it if needed.
    zonePaiement_ = construirePaiement(d);
    v->addWidget(zonePaiement_);
    return d;
}

// The client's name, balance and slate, the client picker and the payment mode.
QBoxLayout* CaisseEncaissementScreen::construireClient(QWidget* d) {
    // Kept as a member because adapterLargeur turns it from a row into a column when the detail is
    // narrow.
    rangeeClient_ = new QBoxLayout(QBoxLayout::LeftToRight);
    rangeeClient_->setSpacing(10);
    auto* rangee = new QHBoxLayout();
    rangee->setSpacing(10);
    auto* blocClient = new QVBoxLayout();
    blocClient->setSpacing(4);
    auto* libClient = new QLabel(QStringLiteral("Client"), d);
    apparence::texte(libClient, 12);
    apparence::ton(libClient, apparence::Ton::secondaire);
    clientNomCtrl_ = new QLineEdit(d);
    clientNomCtrl_->setObjectName(QStringLiteral("champClient"));
    clientNomCtrl_->setPlaceholderText(QStringLiteral("Ordinaire"));
    // Sent for any change of the text, including one made by the program. rafraichirDetail
    // therefore writes the name only when it differs from what the field shows.
    connect(clientNomCtrl_, &QLineEdit::textChanged, etat_, &EncaissementEtat::saisirNomClient);
    soldeClient_ = new QLabel(d);
    soldeClient_->setObjectName(QStringLiteral("soldeClient"));
    ardoise_ = new QCheckBox(QStringLiteral("Inclure cette ardoise dans le paiement"), d);
    ardoise_->setObjectName(QStringLiteral("inclureArdoise"));
    // toggled also fires when the program ticks the box, which is why rafraichirTotaux blocks the
    // box's signals while it sets it.
    connect(ardoise_, &QCheckBox::toggled, etat_, &EncaissementEtat::definirInclureArdoise);
    blocClient->addWidget(libClient);
    blocClient->addWidget(clientNomCtrl_);
    blocClient->addWidget(soldeClient_);
    blocClient->addWidget(ardoise_);
    rangee->addLayout(blocClient, 1);

    auto* choisir = new QToolButton(d);
    choisir->setObjectName(QStringLiteral("choisirClient"));
    choisir->setToolTip(QStringLiteral("Choisir un client"));
    choisir->setIcon(icones::icone(icones::groupe, [] { return accentEnc(AppTheme::courant()); }));
    choisir->setIconSize(QSize(22, 22));
    choisir->setFixedSize(40, 40);
    choisir->setCursor(Qt::PointingHandCursor);
    connect(choisir, &QToolButton::clicked, this, &CaisseEncaissementScreen::_choisirClient);
    auto* blocBouton = new QVBoxLayout();
    // Lowers the button past the small label that stands above the client field, so that it sits
    // beside the field and not beside the label.
    blocBouton->addSpacing(18);
    blocBouton->addWidget(choisir);
    blocBouton->addStretch(1);
    rangee->addLayout(blocBouton);

    auto* blocMode = new QVBoxLayout();
    blocMode->setSpacing(4);
    auto* libMode = new QLabel(QStringLiteral("Mode de paiement"), d);
    apparence::texte(libMode, 12);
    apparence::ton(libMode, apparence::Ton::secondaire);
    mode_ = new QComboBox(d);
    mode_->setObjectName(QStringLiteral("modePaiement"));
    mode_->setFixedWidth(160);
    mode_->addItem(QStringLiteral("Comptant"), kComptantEnc);
    mode_->addItem(QStringLiteral("Crédit"), kCreditEnc);
    // activated fires for a choice made by the user and not for setCurrentIndex, so
    // rafraichirDetail can set the box without sending the mode back to the state.
    connect(mode_, &QComboBox::activated, this,
            [this](int i) { etat_->definirModePaiement(mode_->itemData(i).toString()); });
    blocMode->addWidget(libMode);
    blocMode->addWidget(mode_);
    blocMode->addStretch(1);
    rangeeClient_->addLayout(rangee, 1);
    rangeeClient_->addLayout(blocMode);
    return rangeeClient_;
}

QFrame* CaisseEncaissementScreen::construirePanier(QWidget* d) {
    auto* cadre = new QFrame(d);
    cadre->setObjectName(QStringLiteral("cadrePanier"));
    auto* vp = new QVBoxLayout(cadre);
    vp->setContentsMargins(1, 1, 1, 1);
    // Sits above the basket and offers to read the lines again. rafraichirDetail decides whether
    // it appears and whether the basket is still shown with it.
    echecPanier_ = new listeperiode::EchecLecture(cadre, QStringLiteral("les lignes des commandes"),
                                                  [this] { etat_->relireLignes(); });
    vp->addWidget(echecPanier_, 0, Qt::AlignTop);
    // The pages are picked by number in rafraichirDetail: 0 for the spinner, 1 for the empty
    // basket, 2 for the table.
    pilePanier_ = new QStackedWidget(cadre);
    auto* attente = new QWidget(pilePanier_);
    auto* va = new QVBoxLayout(attente);
    va->addWidget(new Indicateur(28, {}, attente), 0, Qt::AlignCenter);
    pilePanier_->addWidget(attente);
    auto* vide = new QLabel(QStringLiteral("Panier vide"), pilePanier_);
    vide->setObjectName(QStringLiteral("panierVide"));
    vide->setAlignment(Qt::AlignCenter);
    apparence::italique(vide);
    apparence::ton(vide, apparence::Ton::secondaire);
    pilePanier_->addWidget(vide);
    panier_ = new QTableWidget(0, 5, pilePanier_);
    panier_->setObjectName(QStringLiteral("panierEncaissement"));
    panier_->setHorizontalHeaderLabels({QStringLiteral("Désignation"), QStringLiteral("Cond."),
                                        QStringLiteral("Prix U."), QStringLiteral("Qté"), QStringLiteral("Montant")});
    panier_->verticalHeader()->hide();
    panier_->setShowGrid(false);
    panier_->setAlternatingRowColors(true);
    panier_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    panier_->setSelectionMode(QAbstractItemView::NoSelection);
    panier_->setFocusPolicy(Qt::NoFocus);
    panier_->setTextElideMode(Qt::ElideRight);
    panier_->verticalHeader()->setDefaultSectionSize(36);
    QHeaderView* en = panier_->horizontalHeader();
    en->setSectionResizeMode(0, QHeaderView::Stretch);
    // The name column stretches and the four others are fixed. The widths below are those of a
    // wide detail; adapterLargeur sets them again at each resize and holds the same four numbers,
    // so a change has to be made in both places.
    for (int c = 1; c < 5; ++c) en->setSectionResizeMode(c, QHeaderView::Fixed);
    panier_->setColumnWidth(1, 80);
    panier_->setColumnWidth(2, 85);  // the price, and the gap of 20 before the quantity
    panier_->setColumnWidth(3, 52);
    panier_->setColumnWidth(4, 90);
    en->setDefaultAlignment(Qt::AlignCenter);
    pilePanier_->addWidget(panier_);
    vp->addWidget(pilePanier_);
    return cadre;
}

QWidget* CaisseEncaissementScreen::construirePaiement(QWidget* parent) {
    auto* zone = new QWidget(parent);
    zone->installEventFilter(this);
    totaux_ = new QWidget(zone);
    auto* v = new QVBoxLayout(totaux_);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(6);
    // Makes one line of the totals, label at the left and value at the right. The line's own
    // widget comes back through w, so that rafraichirTotaux can hide the label, value and icon
    // together. The widgets passed in are created without a parent and get one here. The layout is
    // returned so that an icon can be inserted in front.
    auto rangee = [&](QWidget*& w, QLabel* gauche, QWidget* droite) {
        w = new QWidget(totaux_);
        auto* h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(8);
        gauche->setParent(w);
        h->addWidget(gauche);
        h->addStretch(1);
        droite->setParent(w);
        h->addWidget(droite);
        v->addWidget(w);
        return h;
    };
    totalAEncaisser_ = new QLabel;
    totalAEncaisser_->setObjectName(QStringLiteral("totalAEncaisser"));
    apparence::texte(totalAEncaisser_, 0, 700);
    rangee(ligneTotal_, new QLabel(QStringLiteral("Total à encaisser")), totalAEncaisser_);

    remisePctCtrl_ = new QLineEdit;
    remisePctCtrl_->setObjectName(QStringLiteral("remisePct"));
    remisePctCtrl_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    remiseFcfaCtrl_ = new QLineEdit(QStringLiteral("0"));
    remiseFcfaCtrl_->setObjectName(QStringLiteral("remiseFcfa"));
    remiseFcfaCtrl_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // Lets the screen tell the state when the field is pressed, before the field itself handles
    // the press.
    remiseFcfaCtrl_->installEventFilter(this);
    auto* champsRemise = new QWidget;
    auto* hr = new QHBoxLayout(champsRemise);
    hr->setContentsMargins(0, 0, 0, 0);
    hr->setSpacing(6);
    hr->addWidget(avecSuffixe(remisePctCtrl_, QStringLiteral("%"), 70, champsRemise));
    hr->addWidget(avecSuffixe(remiseFcfaCtrl_, QStringLiteral("FCFA"), 120, champsRemise));
    auto* libRemise = new QLabel(QStringLiteral("Remise"));
    QHBoxLayout* hRemise = rangee(ligneRemise_, libRemise, champsRemise);
    auto* icRemise = new QLabel(ligneRemise_);
    icones::poser(icRemise, icones::remise, RoleCouleur::texteSecondaire, 18);
    hRemise->insertWidget(0, icRemise);
    // textEdited fires for typing and not for setText. The state can thus rewrite both discount
    // fields through rafraichirTotaux without either of them answering as if the cashier had
    // typed.
    connect(remiseFcfaCtrl_, &QLineEdit::textEdited, etat_, &EncaissementEtat::saisirRemiseFcfa);
    connect(remisePctCtrl_, &QLineEdit::textEdited, etat_, &EncaissementEtat::saisirRemisePct);

    avoirClient_ = new QLabel;
    avoirClient_->setObjectName(QStringLiteral("avoirClientApplique"));
    apparence::texte(avoirClient_, 0, 700);
    apparence::ton(avoirClient_, apparence::Ton::succes);
    QHBoxLayout* hAvoir = rangee(ligneAvoirClient_, new QLabel(QStringLiteral("Avoir client appliqué")), avoirClient_);
    auto* icAvoir = new QLabel(ligneAvoirClient_);
    icones::poser(
        icAvoir, icones::portefeuille, [] { return vertEnc(AppTheme::courant()); }, 18);
    hAvoir->insertWidget(0, icAvoir);
    ardoiseIncluse_ = new QLabel;
    ardoiseIncluse_->setObjectName(QStringLiteral("ardoiseIncluse"));
    apparence::texte(ardoiseIncluse_, 0, 700);
    apparence::ton(ardoiseIncluse_, apparence::Ton::erreur);
    QHBoxLayout* hArdoise = rangee(ligneArdoise_, new QLabel(QStringLiteral("Ardoise incluse")), ardoiseIncluse_);
    auto* icArdoise = new QLabel(ligneArdoise_);
    icones::poser(
        icArdoise, icones::recu, [] { return rougeEnc(AppTheme::courant()); }, 18);
    hArdoise->insertWidget(0, icArdoise);

    regleNet_ = new QWidget(totaux_);
    auto* vr = new QVBoxLayout(regleNet_);
    vr->setContentsMargins(0, 6, 0, 6);
    vr->addWidget(regleEncaissement(Qt::Horizontal, 1, regleNet_));
    v->addWidget(regleNet_);
    netARegler_ = new QLabel;
    netARegler_->setObjectName(QStringLiteral("netARegler"));
    auto* libNet = new QLabel(QStringLiteral("Net à régler"));
    apparence::texte(libNet, 17, 800);
    // A local is enough here: the net line is shown in every case, so no refresh needs to reach it
    // to hide it.
    QWidget* ligneNet = nullptr;
    rangee(ligneNet, libNet, netARegler_);

    encaisser_ = new QPushButton(QStringLiteral("Encaisser"), zone);
    encaisser_->setObjectName(QStringLiteral("boutonEncaisser"));
    encaisser_->setIcon(icones::icone(icones::caisse, RoleCouleur::surAccent));
    encaisser_->setIconSize(QSize(24, 24));
    encaisser_->setCursor(Qt::PointingHandCursor);
    // A layout on the button itself holds the spinner at its left edge. Hiding or showing the
    // spinner doesn't change the button's size, which placerPaiement sets.
    auto* he = new QHBoxLayout(encaisser_);
    he->setContentsMargins(16, 0, 0, 0);
    indicateurEncaisser_ = new Indicateur(RoleCouleur::surAccent, 20, encaisser_);
    indicateurEncaisser_->hide();
    he->addWidget(indicateurEncaisser_, 0, Qt::AlignLeft | Qt::AlignVCenter);
    he->addStretch(1);
    connect(encaisser_, &QPushButton::clicked, this, [this] { _ouvrirPaiementPuisEncaisser(); });
    placerPaiement();
    return zone;
}

// Below 380 of width the button goes under the totals, full width.
void CaisseEncaissementScreen::placerPaiement() {
    const bool etroit = zonePaiement_ ? zonePaiement_->width() < 380 : false;
    QWidget* zone = totaux_->parentWidget();
    // Called at each resize of the zone, so it goes on only for the very first arrangement or when
    // the limit is crossed: from 380 to 379 it rebuilds, from 379 to 350 it does nothing.
    if (zone->layout() && etroit == paiementEtroit_) return;
    paiementEtroit_ = etroit;
    // A widget accepts one layout at a time, so the old one has to go before the new one is
    // created. Deleting a layout leaves its widgets alive, and they are added again below.
    delete zone->layout();
    if (etroit) {
        auto* v = new QVBoxLayout(zone);
        v->setContentsMargins(0, 4, 0, 0);
        v->setSpacing(16);
        v->addWidget(totaux_);
        // The wide form fixes the button at 220 by 72, which pins its minimum and maximum width
        // alike. Both must be released before the button can fill the row.
        encaisser_->setMinimumWidth(0);
        encaisser_->setMaximumWidth(QWIDGETSIZE_MAX);
        encaisser_->setFixedHeight(52);
        v->addWidget(encaisser_);
    } else {
        auto* h = new QHBoxLayout(zone);
        h->setContentsMargins(0, 4, 0, 0);
        h->setSpacing(20);
        h->addWidget(totaux_, 1);
        encaisser_->setFixedSize(220, 72);
        h->addWidget(encaisser_, 0, Qt::AlignVCenter);
    }
}

// A post narrower than the three columns stacks the first two; a narrow detail puts the payment
// mode under the client and narrows the basket's figures.
void CaisseEncaissementScreen::adapterLargeur() {
    const bool etroit = width() < kLargeurColonnes;
    // The fixed widths and the visible rule change only when the limit is crossed. What follows
    // the block depends on the exact width and is worked out at every resize.
    if (etroit != colonnesEmpilees_) {
        colonnesEmpilees_ = etroit;
        gaucheLayout_->setDirection(etroit ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
        colFile_->setFixedWidth(etroit ? 280 : 320);
        colChoisies_->setFixedWidth(etroit ? 280 : 300);
        regleColonnes_->setVisible(!etroit);
        regleEmpilee_->setVisible(etroit);
    }
    // Works out the detail's width from the screen's. Side by side, 622 is the two columns of 320
    // and 300 with the rule of 2 between them, and the last 2 is the rule before the detail. In
    // that arrangement a screen of 1100 leaves 476, which counts as wide, and one of 1090 leaves
    // 466, which counts as narrow.
    const int detail = width() - (etroit ? 282 : 622) - 2;
    const bool detailEtroit = detail < 470;
    rangeeClient_->setDirection(detailEtroit ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    // Widths for columns 1 to 4, hence the c + 1 below; column 0 stretches. The narrow set adds up
    // to 254 against 307, which gives 53 more pixels to the product name.
    const QList<int> colonnes = detailEtroit ? QList<int>{62, 72, 42, 78} : QList<int>{80, 85, 52, 90};
    for (int c = 0; c < colonnes.size(); ++c) panier_->setColumnWidth(c + 1, colonnes[c]);
}

void CaisseEncaissementScreen::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    adapterLargeur();
}

bool CaisseEncaissementScreen::eventFilter(QObject* o, QEvent* e) {
    if (o == rechercheCtrl_ && e->type() == QEvent::MouseButtonPress) {
        // A tap in the search starts it again.
        rechercheCtrl_->clear();
    } else if (o == remiseFcfaCtrl_ && e->type() == QEvent::MouseButtonPress) {
        etat_->toucherRemiseFcfa();
    } else if (zonePaiement_ && o == zonePaiement_ && e->type() == QEvent::Resize) {
        placerPaiement();
    }
    // The press isn't consumed: the field still receives it and places its cursor after the screen
    // has reacted.
    return QWidget::eventFilter(o, e);
}

// ---- Drawing ----

void CaisseEncaissementScreen::montrer(EncaissementEtat::Portee p) {
    // The scopes overlap. A detail redraw ends with the totals, so it covers them as well. The
    // column of chosen sales is redrawn for "tout" alone, so a change of selection announced with
    // a smaller scope would leave it out of date.
    switch (p) {
        case EncaissementEtat::Portee::tout:
            return rafraichir();
        case EncaissementEtat::Portee::file:
            return rafraichirFile();
        case EncaissementEtat::Portee::detail:
            return rafraichirDetail();
        case EncaissementEtat::Portee::totaux:
            return rafraichirTotaux();
    }
}

void CaisseEncaissementScreen::rafraichir() {
    // The spinner hides the rest while the state loads, but the parts are refreshed all the same
    // and are ready when the page turns.
    pages_->setCurrentIndex(etat_->chargement() ? 0 : 1);
    rafraichirFile();
    rafraichirChoisies();
    rafraichirDetail();
}

void CaisseEncaissementScreen::rafraichirFile() {
    const ThemeTolvane& t = AppTheme::courant();
    const EncaissementEtat& e = *etat_;
    // The state keeps the search trimmed: the field keeps what was typed.
    if (rechercheCtrl_->text().trimmed() != e.recherche()) rechercheCtrl_->setText(e.recherche());
    // Taken once, so that the count, the sum and the rows of one drawing come from the same
    // filtered list.
    const QList<VenteAEncaisser> listees = e.ventesListees();
    titreFile_->setText(QStringLiteral("Ventes en attente (%1)").arg(listees.size()));
    Montant somme;
    for (const VenteAEncaisser& v : listees) somme += v.montantTotal;
    sommeFile_->setText(texteMontant(somme, StyleMontant::ecran));
    // The sum is worked out at every refresh but shown only when the search counts as one by name;
    // it covers the listed sales, not the chosen ones.
    sommeFile_->setVisible(encaissement::rechercheParNom(e.recherche()));
    viderRangees(lignesFile_);
    if (listees.isEmpty()) {
        // Tells two empty lists apart: nothing is waiting at all, or sales are waiting and the
        // search lets none through.
        videFile_->setText(e.ventes().isEmpty() ? QStringLiteral("Aucune vente en attente")
                                                : QStringLiteral("Aucun ticket ne correspond"));
        pileFile_->setCurrentIndex(0);
        return;
    }
    pileFile_->setCurrentIndex(1);
    for (const VenteAEncaisser& v : listees) {
        const bool choisie = e.selection().contains(v.id);
        const bool pris = e.priseParAutre(v);
        // The callback keeps its own copy of the sale, because the list it comes from is local to
        // this method. The row is made without a parent and receives one when it is added to the
        // column.
        auto* ligne = new LigneFile([this, v] { etat_->basculerSelection(v); }, nullptr);
        ligne->setObjectName(QStringLiteral("ligneFile"));
        ligne->setProperty("venteId", v.id);
        ligne->setProperty("choisie", choisie);
        ligne->setProperty("prise", pris);
        ligne->actif = !pris;
        auto* h = new QHBoxLayout(ligne);
        h->setContentsMargins(10, 8, 6, 8);
        h->setSpacing(8);
        auto* coche = new QLabel(ligne);
        // Drawn for the screen's pixel ratio, so the box stays sharp on a scaled display.
        coche->setPixmap(icones::pixmap(choisie ? icones::caseCochee : icones::caseVide,
                                        choisie ? accentEnc(t) : t.texteSecondaire, 22, devicePixelRatioF()));
        h->addWidget(coche, 0, Qt::AlignTop);
        auto* milieu = new QVBoxLayout();
        milieu->setSpacing(1);
        auto* numero = new QLabel(QString::number(v.id), ligne);
        apparence::texte(numero, 18, 800);
        milieu->addWidget(numero);
        const QString serveur = v.serveurNom.value_or(QString());
        if (!serveur.isEmpty()) {
            auto* s = new QLabel(serveur, ligne);
            apparence::texte(s, 11);
            apparence::ton(s, apparence::Ton::secondaire);
            milieu->addWidget(s);
        }
        if (pris) {
            auto* lp = new QHBoxLayout();
            lp->setContentsMargins(2, 2, 0, 0);
            lp->setSpacing(4);
            auto* ic = new QLabel(ligne);
            icones::poser(ic, icones::verrouHorloge, RoleCouleur::avertissement, 14);
            auto* texte = new QLabel(
                QStringLiteral("Pris par ") + v.verrouilleeParNom.value_or(QStringLiteral("un collègue")), ligne);
            texte->setObjectName(QStringLiteral("prisPar"));
            apparence::texte(texte, 11);
            apparence::ton(texte, apparence::Ton::avertissement);
            lp->addWidget(ic);
            lp->addWidget(texte, 1);
            milieu->addLayout(lp);
        }
        h->addLayout(milieu, 1);
        auto* montant = new QLabel(texteMontant(v.montantTotal, StyleMontant::ecran), ligne);
        apparence::texte(montant, 0, 700);
        h->addWidget(montant);
        auto* suppr = new QToolButton(ligne);
        suppr->setObjectName(QStringLiteral("annulerVente"));
        suppr->setToolTip(QStringLiteral("Annuler cette vente"));
        suppr->setProperty("variante", "icone");
        suppr->setIcon(icones::icone(icones::corbeille, [] { return rougeEnc(AppTheme::courant()); }));
        suppr->setIconSize(QSize(20, 20));
        suppr->setCursor(Qt::PointingHandCursor);
        // Connected for a sale held by a colleague as well: the hold stops a row from being
        // chosen, not from being cancelled, and the confirmation dialog still comes first.
        connect(suppr, &QToolButton::clicked, this, [this, v] { confirmerAnnulation(v); });
        h->addWidget(suppr);
        if (pris) {
            // Dimmed, its delete button left alone at full strength.
            for (QWidget* w : ligne->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
                // The effect goes on each child separately, since one on the row would dim the
                // delete button too. The search is limited to direct children so that nothing is
                // dimmed twice; it finds all the labels because they have the row as parent, even
                // those placed through an inner layout.
                if (w == suppr) continue;
                auto* effet = new QGraphicsOpacityEffect(w);
                effet->setOpacity(0.55);
                w->setGraphicsEffect(effet);
            }
            ligne->setCursor(Qt::ArrowCursor);
        }
        lignesFile_->addWidget(ligne);
    }
}

// Redraws the second column from the same selection that ticks the rows of the first. The footer
// and the page of the stack follow whether that selection is empty.
void CaisseEncaissementScreen::rafraichirChoisies() {
    const QList<VenteAEncaisser> choisies = etat_->commandesChoisies();
    titreChoisies_->setText(QStringLiteral("Commandes choisies (%1)").arg(choisies.size()));
    viderRangees(lignesChoisies_);
    pileChoisies_->setCurrentIndex(choisies.isEmpty() ? 0 : 1);
    piedChoisies_->setVisible(!choisies.isEmpty());
    totalChoisies_->setText(texteMontant(etat_->totalCommandesChoisies(), StyleMontant::ecran));
    for (const VenteAEncaisser& v : choisies) {
        auto* ligne = new QFrame;
        ligne->setObjectName(QStringLiteral("ligneChoisie"));
        ligne->setProperty("venteId", v.id);
        auto* h = new QHBoxLayout(ligne);
        h->setContentsMargins(14, 8, 6, 8);
        h->setSpacing(6);
        auto* bloc = new QVBoxLayout();
        bloc->setSpacing(2);
        auto* haut = new QHBoxLayout();
        auto* numero = new QLabel(QString::number(v.id), ligne);
        apparence::texte(numero, 0, 800);
        auto* montant = new QLabel(texteMontant(v.montantTotal, StyleMontant::ecran), ligne);
        haut->addWidget(numero);
        haut->addStretch(1);
        haut->addWidget(montant);
        bloc->addLayout(haut);
        auto* client = new QLabel(ligne);
        apparence::texte(client, 11);
        apparence::ton(client, apparence::Ton::secondaire);
        client->ensurePolished();  // the elision below measures with the sheet's font
        // Cut at 220 pixels to fit a column of 300, or 280 when stacked, with room left for the
        // remove button. The tooltip keeps the full name.
        client->setText(QFontMetrics(client->font()).elidedText(v.clientNom, Qt::ElideRight, 220));
        client->setToolTip(v.clientNom);
        bloc->addWidget(client);
        h->addLayout(bloc, 1);
        auto* retirer = new QToolButton(ligne);
        retirer->setObjectName(QStringLiteral("retirerSelection"));
        retirer->setToolTip(QStringLiteral("Retirer de la sélection"));
        retirer->setProperty("variante", "icone");
        retirer->setIcon(icones::icone(icones::fermer, RoleCouleur::texteSecondaire));
        retirer->setIconSize(QSize(18, 18));
        retirer->setCursor(Qt::PointingHandCursor);
        // The same toggle as a tap in the waiting list. A sale shown here is already chosen, so
        // toggling it takes it out.
        connect(retirer, &QToolButton::clicked, this, [this, v] { etat_->basculerSelection(v); });
        h->addWidget(retirer);
        lignesChoisies_->addWidget(ligne);
    }
}

void CaisseEncaissementScreen::rafraichirDetail() {
    const EncaissementEtat& e = *etat_;
    const QList<VenteAEncaisser> choisies = e.commandesChoisies();
    pileDetail_->setCurrentIndex(choisies.isEmpty() ? 0 : 1);
    titreDetail_->setText(QStringLiteral("Encaissement — %1 commande(s)").arg(choisies.size()));
    // Written only on a difference. An unconditional setText would put the cursor at the end while
    // the cashier is typing in the middle of a name.
    if (clientNomCtrl_->text() != e.nomClient()) clientNomCtrl_->setText(e.nomClient());
    const std::optional<Client>& client = e.client();
    if (client) {
        const Montant s = client->solde;
        // The three cases share one label, so each sets the text, the weight and the tone; leaving
        // one out would let the look of the previous client show through.
        if (s > Montant()) {
            soldeClient_->setText(QStringLiteral("Doit : ") + texteMontant(s, StyleMontant::ecran));
            apparence::texte(soldeClient_, 0, 700);
            apparence::ton(soldeClient_, apparence::Ton::erreur);
        } else if (s < Montant()) {
            soldeClient_->setText(QStringLiteral("Avoir : ") + texteMontant(s.abs(), StyleMontant::ecran));
            apparence::texte(soldeClient_, 0, 700);
            apparence::ton(soldeClient_, apparence::Ton::succes);
        } else {
            soldeClient_->setText(QStringLiteral("Solde : 0"));
            apparence::texte(soldeClient_, 0);
            apparence::ton(soldeClient_, apparence::Ton::secondaire);
        }
    }
    // Without a client the label keeps its former text, so it has to be hidden. The slate box
    // needs more: a client who owes something, since there is nothing to include for a zero or
    // negative balance.
    soldeClient_->setVisible(client.has_value());
    ardoise_->setVisible(client && client->solde > Montant());
    mode_->setCurrentIndex(e.modePaiement() == kCreditEnc ? 1 : 0);

    // The basket.
    const QList<LigneVente> lignes = e.lignesCumulees();
    if (const auto echec = e.echecLignes())
        echecPanier_->echoue(*echec);
    else
        echecPanier_->hide();
    // Loading comes before emptiness: lines still being read must show the spinner and not "Panier
    // vide".
    if (e.chargementLignes())
        pilePanier_->setCurrentIndex(0);
    else
        pilePanier_->setCurrentIndex(lignes.isEmpty() ? 1 : 2);
    // During loading the basket is visible whatever happened before. After that the failure widget
    // is asked, knowing whether there are lines, if it takes the basket's place.
    pilePanier_->setVisible(e.chargementLignes() || !echecPanier_->masque(lignes.isEmpty()));
    // Extra rows from the previous basket are dropped here. In the rows that remain, setItem
    // replaces the old cells, and the table deletes them.
    panier_->setRowCount(int(lignes.size()));
    for (int i = 0; i < lignes.size(); ++i) {
        const LigneVente& l = lignes[i];
        const Quantite parLot = l.produit.qteParCasier;
        const bool lot = l.venteEnLot;
        auto cellule = [&](int col, const QString& texte, Qt::Alignment a) {
            auto* it = new QTableWidgetItem(texte);
            it->setTextAlignment(a | Qt::AlignVCenter);
            // Only the name can be cut short by a narrow column, so it alone gets a tooltip with
            // the full text.
            it->setToolTip(col == 0 ? texte : QString());
            panier_->setItem(i, col, it);
        };
        cellule(0, l.produit.nom, Qt::AlignLeft);
        cellule(1, lot ? QStringLiteral("Lot ") + vente::nfQ(parLot) : QStringLiteral("Unité"), Qt::AlignHCenter);
        // The state keeps unit prices and unit quantities, and a sale by the lot is converted for
        // display. With 24 units at 500 in lots of 12, the row reads "Lot 12", a price of 500 x 12
        // = 6000 and a quantity of 24 / 12 = 2.
        cellule(2, texteMontant(lot ? l.prixUnitaire * parLot : l.prixUnitaire, StyleMontant::ecran), Qt::AlignRight);
        // A lot may be incomplete: 30 units in lots of 12 give 2.5. With a lot size of zero the
        // division is skipped and the quantity stays in units.
        const Quantite q =
            lot && parLot > Quantite() ? Quantite::depuisDouble(l.quantite.enDouble() / parLot.enDouble()) : l.quantite;
        cellule(3, vente::nfQ(q), Qt::AlignHCenter);
        // The amount comes from the line itself and not from the two converted figures beside it,
        // so the conversion to lots can't alter it.
        cellule(4, texteMontant(l.montant(), StyleMontant::ecran), Qt::AlignRight);
    }
    rafraichirTotaux();
}

void CaisseEncaissementScreen::rafraichirTotaux() {
    const EncaissementEtat& e = *etat_;
    // Both discount fields are compared before being written, so the one being typed in keeps its
    // cursor while the other takes the value worked out by the state.
    if (remiseFcfaCtrl_->text() != e.remiseFcfa()) remiseFcfaCtrl_->setText(e.remiseFcfa());
    if (remisePctCtrl_->text() != e.remisePct()) remisePctCtrl_->setText(e.remisePct());
    {
        // Without the blocker, setChecked would emit toggled and call definirInclureArdoise in the
        // middle of the redraw. The inner braces end the blocking right after the box is set.
        const QSignalBlocker b(ardoise_);
        ardoise_->setChecked(e.inclureArdoise());
    }
    // One set of inputs feeds the credit, the debt and the net, so the figures shown together
    // always belong to the same moment.
    const encaissement::Saisies s = e.saisies();
    const bool remise = e.config() && e.config()->remiseActivee;
    const Montant credit = encaissement::creditCompteDisponible(s);
    const Montant dette = encaissement::detteIncluse(s);
    // Short form: with discounts turned off, no account credit and no slate included, the net
    // stands alone without the total, the details or the rule. A debt of 2000 included is enough
    // to bring back the total line, the slate line with its plus sign and the rule.
    const bool court = !remise && credit <= Montant() && dette <= Montant();
    ligneTotal_->setVisible(!court);
    totalAEncaisser_->setText(texteMontant(s.totalCommandes, StyleMontant::ecran));
    ligneRemise_->setVisible(!court && remise);
    ligneAvoirClient_->setVisible(!court && credit > Montant());
    avoirClient_->setText(QStringLiteral("-") + texteMontant(credit, StyleMontant::ecran));
    ligneArdoise_->setVisible(!court && dette > Montant());
    ardoiseIncluse_->setText(QStringLiteral("+") + texteMontant(dette, StyleMontant::ecran));
    regleNet_->setVisible(!court);
    netARegler_->setText(texteMontant(encaissement::netARegler(s), StyleMontant::ecran));
    const bool enCours = e.encaissementEnCours();
    // A receipt without the lines it could not read is never printed: the cashing waits for them.
    encaisser_->setEnabled(!enCours && !e.echecLignes());
    indicateurEncaisser_->setVisible(enCours);
    // The icon gives up its place to the spinner, which sits at the left of the button while a
    // payment is being recorded.
    encaisser_->setIcon(enCours ? QIcon() : icones::icone(icones::caisse, RoleCouleur::surAccent));
}

// ---- Banner and warnings ----

void CaisseEncaissementScreen::_snack(const QString& message, bool error) {
    BarreMessage::afficher(this, message, error ? BarreMessage::Genre::erreur : BarreMessage::Genre::succes,
                           kMessageMs);
}

DialogueSuperpose* CaisseEncaissementScreen::_dialogAvertissement(const QString& message, const QString& titre) {
    // Returned already open, so a caller may adjust it but has no need to show it. Warnings from
    // the state and printing errors both come through here.
    auto* d = new DialogueSuperpose(this, responsiveDialogWidth(this, 380));
    d->setObjectName(QStringLiteral("avertissement"));
    d->setProperty("titre", titre);
    d->definirTitre(icones::avertissement, titre, RoleCouleur::avertissement);
    auto* l = new QLabel(message, d->carte());
    l->setObjectName(QStringLiteral("messageAvertissement"));
    l->setWordWrap(true);
    d->contenu()->addWidget(l);
    auto* ok = new QPushButton(QStringLiteral("OK"), d->carte());
    ok->setObjectName(QStringLiteral("ok"));
    ok->setProperty("variante", "rempli");
    connect(ok, &QPushButton::clicked, d, [d] { d->fermer(0); });
    d->ajouterAction(ok);
    d->ouvrir();
    return d;
}

// ---- Payment ----

DialogPaiementEncaissement* CaisseEncaissementScreen::_ouvrirPaiementPuisEncaisser() {
    // Checks again what the greyed button already prevents, since the method can be called without
    // a click. The caller gets null when there is nothing to pay or when some lines couldn't be
    // read.
    if (etat_->selection().isEmpty() || etat_->echecLignes()) return nullptr;
    // A second call while the dialog is open returns that dialog, so a double click can't start
    // two payments side by side.
    if (dialogPaiement_ && !dialogPaiement_->estFerme()) return dialogPaiement_;
    dialogPaiement_ = new DialogPaiementEncaissement(this, *etat_);
    dialogPaiement_->ouvrir();
    return dialogPaiement_;
}

// ---- Receipt ----

void ecran_encaissement::questionTicket(QWidget* ecran, qint64 id, std::function<void(int)> suite) {
    // Asks what to do with the receipt and passes the answer to suite as a number: 0 to skip, 1 to
    // preview, 2 to print. A click outside the dialog doesn't close it, so a stray tap can't lose
    // the receipt.
    auto* d = new DialogueSuperpose(ecran, responsiveDialogWidth(ecran, 400));
    d->setObjectName(QStringLiteral("choixTicket"));
    d->definirFermableDehors(false);
    d->definirTitre(icones::caisse, QStringLiteral("Encaissement N°%1 enregistré").arg(id));
    d->contenu()->addWidget(new QLabel(QStringLiteral("Voulez-vous imprimer le ticket de caisse ?"), d->carte()));
    auto* ignorer = new QPushButton(QStringLiteral("Ignorer"), d->carte());
    ignorer->setObjectName(QStringLiteral("ignorerTicket"));
    ignorer->setProperty("variante", "texte");
    auto* apercu = new QPushButton(QStringLiteral("Aperçu"), d->carte());
    apercu->setObjectName(QStringLiteral("apercuTicket"));
    apercu->setProperty("variante", "contour");
    apercu->setIcon(icones::icone(icones::apercu, [] { return AppTheme::courant().texte; }));
    auto* imprimer = new QPushButton(QStringLiteral("Imprimer"), d->carte());
    imprimer->setObjectName(QStringLiteral("imprimerTicket"));
    imprimer->setProperty("variante", "rempli");
    imprimer->setIcon(icones::icone(icones::imprimante, RoleCouleur::surAccent));
    d->ajouterAction(ignorer);
    d->ajouterAction(apercu);
    d->ajouterAction(imprimer);
    QObject::connect(ignorer, &QPushButton::clicked, d, [d] { d->fermer(0); });
    QObject::connect(apercu, &QPushButton::clicked, d, [d] { d->fermer(1); });
    QObject::connect(imprimer, &QPushButton::clicked, d, [d] { d->fermer(2); });
    // The screen is the context of the connection: if it is destroyed before the answer, suite
    // isn't called and can't reach a dead object.
    QObject::connect(d, &DialogueSuperpose::ferme, ecran, std::move(suite));
    d->ouvrir();
}

void CaisseEncaissementScreen::_imprimerTicketCaisse(const EncaissementEtat::Recu& recu, std::function<void()> fini) {
    // The receipt is copied into the callback because the answer arrives after this method has
    // returned. Skipping calls fini straight away; for the other two answers imprimerRecu takes
    // charge of calling it.
    questionTicket(this, recu.id, [this, recu, fini](int choix) {
        if (choix == 0) {
            if (fini) fini();
            return;
        }
        imprimerRecu(recu, choix == 1, fini);
    });
}

void CaisseEncaissementScreen::imprimerRecu(const EncaissementEtat::Recu& recu, bool apercu,
                                            std::function<void()> fini) {
    // Calling an empty std::function throws, so the optional callback is wrapped once and can be
    // used freely below.
    auto finir = [fini] {
        if (fini) fini();
    };
    RecuVenteData r;
    r.id = recu.id;
    r.clientNom = recu.nom;
    // The time comes from the screen's clock when the receipt is prepared, as the recorded payment
    // isn't asked for one here.
    r.createdAt = horloge_.maintenant();
    r.lignes = recu.lignes;
    r.modePaiement = recu.mode;
    r.totalRegler = recu.total;
    r.remise = recu.remise;
    r.montantPaye = recu.paye;
    r.montantRendu = recu.rendu;
    r.versCompte = recu.versCompte;
    r.soldeUtilise = Montant();
    r.clientStandard = recu.passage;
    r.especes = recu.especes;
    r.mobile = recu.mobile;
    r.carte = recu.carte;
    // Default settings stand in when the state has no configuration, so the receipt can still be
    // made. Likewise, a missing session leaves the cashier's name and login empty.
    r.config = etat_->config().value_or(ConfigCave{});
    r.caissier = session_ ? session_->userNomComplet() : QString();
    r.caissierLogin = session_ ? session_->login() : QString();
    r.commandes = recu.commandes;
    ImprimanteTicket* imprimante = &etat_->imprimante();
    if (apercu) {
        // The printer settings may be read from the preferences store: off the UI thread.
        tache::lancer(
            this, [imprimante] { return imprimante->config(); },
            [this, r, finir](tache::Issue<TicketPrinterConfig> c) {
                // If the printer settings can't be read, the preview opens with the default ones
                // rather than not at all.
                const TicketPrinterConfig cfg = c.ok() ? *c : TicketPrinterConfig{};
                apercuVenteTicket(this, r, cfg.formatPapier, cfg.piedTicket, cfg.pdfPolice, cfg.pdfMargeHautMm,
                                  cfg.pdfMargeMm, cfg.pdfTaille, std::nullopt, finir);
            });
        return;
    }
    // Printing needs the database and the session. Without them nothing is printed, but the end is
    // still signalled, or an embedded screen would go on waiting to close.
    if (!db_ || !session_) return finir();
    OptionsRelais o;
    // Ends in the same way whether printing succeeded or not: the payment is already recorded, so
    // a printing failure mustn't hold the screen. The error itself is shown in a separate warning.
    o.termine = [finir](bool) { finir(); };
    o.erreurImpression = [this](const QString& erreur) {
        _dialogAvertissement(erreur, QStringLiteral("Erreur d'impression"));
    };
    imprimerOuRelayer(this, *db_, *session_, *imprimante,
                      {QStringLiteral("ticket_vente"), recu.id, recu.nom, recu.total}, r, o);
}

// ---- Cancelling a pending sale ----

void CaisseEncaissementScreen::confirmerAnnulation(const VenteAEncaisser& v) {
    // Only the number is kept for the answer. The sale arrives by reference from the row's
    // callback, and that row may have been replaced by the time the cashier decides.
    const qint64 id = v.id;
    confirmer(this,
              {QStringLiteral("Annuler cette vente ?"),
               QStringLiteral("Le stock déjà décrémenté (part livrée) sera restitué. Cette action est irréversible."),
               QStringLiteral("Annuler la vente"), QStringLiteral("Retour")},
              [this, id](bool oui) {
                  if (oui) etat_->annulerVente(id);
              })
        ->setObjectName(QStringLiteral("confirmerAnnulation"));
}

// ---- Client picker ----

void CaisseEncaissementScreen::_choisirClient() {
    if (!db_ || !session_) return;
    // Local copies of the pointers, so the task that reads the clients doesn't touch the screen's
    // members.
    DatabaseService* db = db_;
    const SessionUtilisateur* session = session_;
    tache::lancer(
        this, [db, session] { return ClientsService(*db, *session).getClients(); },
        [this](tache::Issue<QList<Client>> r) {
            // Stays empty after a failed read. The dialog is opened even so, as it is the place
            // where the failure is explained.
            QList<Client> clients;
            if (r.ok()) clients = *r;
            auto* d = new DialogueSuperpose(this, responsiveDialogWidth(this, 460));
            d->setObjectName(QStringLiteral("choixClient"));
            d->definirTitre(icones::groupe, QStringLiteral("Choisir un client"));
            auto* recherche = new QLineEdit(d->carte());
            recherche->setObjectName(QStringLiteral("rechercheClient"));
            recherche->setPlaceholderText(QStringLiteral("Rechercher (nom, téléphone…)"));
            recherche->addAction(icones::icone(icones::loupe, RoleCouleur::texteSecondaire),
                                 QLineEdit::LeadingPosition);
            d->contenu()->addWidget(recherche);
            auto* pile = new QStackedWidget(d->carte());
            auto* liste = new QListWidget(pile);
            liste->setObjectName(QStringLiteral("listeClients"));
            liste->setItemDelegate(new ClientDelegue(liste));
            liste->setMouseTracking(true);
            liste->setFrameShape(QFrame::NoFrame);
            pile->addWidget(liste);
            pile->addWidget(indiceEnc(QStringLiteral("Aucun client trouvé"), pile, QStringLiteral("aucunClient")));
            // Follows the height of the screen but never goes below 200: a screen 800 high gives
            // 540, one of 400 would give 140 and gets 200.
            pile->setFixedHeight(std::max(200, height() - 260));
            d->contenu()->addWidget(pile);
            if (!r.ok()) {
                // The sentence in place of "Aucun client trouvé": « Réessayer » reads the clients again.
                auto* echec = new listeperiode::EchecLecture(d->carte(), QStringLiteral("les clients"), [this, d] {
                    // Closes the dialog before reading again, because _choisirClient builds a new
                    // one each time; otherwise the two would be stacked.
                    d->fermer(0);
                    _choisirClient();
                });
                echec->echoue(r.echec.estInjoignable());
                d->contenu()->insertWidget(0, echec);
                recherche->hide();
                pile->hide();
            }
            // Holds its own copy of the clients, since it goes on running at each keystroke after
            // the function that read them has ended.
            auto remplir = [clients, liste, pile](const QString& texte) {
                const QString q = texte.toLower().trimmed();
                liste->clear();
                for (const Client& c : clients) {
                    // An empty search lets everyone through. Otherwise the name or the telephone
                    // must contain the text, with case and outer spaces ignored: "  DUP " is
                    // searched as "dup" and finds "Dupont".
                    if (!q.isEmpty() && !c.nomComplet().toLower().contains(q) && !c.telephone.contains(q)) continue;
                    // Giving the list as parent is what adds the item to it; a second insertion
                    // would be wrong. The three roles set below are those read by ClientDelegue
                    // and by the click handler.
                    auto* it = new QListWidgetItem(c.nomComplet(), liste);
                    it->setData(Qt::UserRole, c.id);
                    it->setData(Qt::UserRole + 1, c.telephone);
                    it->setData(Qt::UserRole + 2, qlonglong(c.solde.enCentimes()));
                }
                pile->setCurrentIndex(liste->count() > 0 ? 0 : 1);
            };
            remplir(QString());
            // The filling is tied to the dialog, so the connection ends with it along with the
            // widgets it fills.
            connect(recherche, &QLineEdit::textChanged, d, remplir);
            auto* annuler = new QPushButton(QStringLiteral("Annuler"), d->carte());
            annuler->setProperty("variante", "texte");
            d->ajouterAction(annuler);
            connect(annuler, &QPushButton::clicked, d, [d] { d->fermer(0); });
            // Choosing a client makes the state redraw the screen and could outlast the dialog, so
            // the pointer is tested again before closing.
            QPointer<DialogueSuperpose> garde(d);
            connect(liste, &QListWidget::itemClicked, this, [this, clients, garde](QListWidgetItem* it) {
                // The item carries only the number; the complete client is looked up in the copied
                // list, because choisirClient needs its balance and name as well.
                const qint64 id = it->data(Qt::UserRole).toLongLong();
                for (const Client& c : clients)
                    if (c.id == id) {
                        etat_->choisirClient(c);
                        break;
                    }
                if (garde) garde->fermer(1);
            });
            d->ouvrir();
            // Given once the dialog is open, so the cashier can type a name without a click.
            recherche->setFocus();
        });
}
