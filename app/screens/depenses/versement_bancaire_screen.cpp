/*
 * Shows the bank deposits of a period as a table or as cards, and lets the user add, edit, delete
 * and print them. The screen reads the banks first and the deposits after, stores both in etat_,
 * and ends a read of deposits in afficher, which fills the model, picks the page and calls
 * disposer for the width. Changing a filter only writes to etat_; _charger then reads the list
 * with it. FormVersement holds a SaisieVersement behind its dialog, saves it as a task and emits
 * enregistre, on which the screen reloads. Table and cards share one model, so a row number means
 * the same deposit in both.
 */
#include "screens/depenses/versement_bancaire_screen.h"

#include "core/utils/bornes_saisie.h"
#include "core/theme/app_theme.h"
#include "core/utils/formatters.h"
#include "core/widgets/apparence.h"
#include "core/widgets/barre_message.h"
#include "core/widgets/champ_filtre.h"
#include "core/widgets/confirmation.h"
#include "core/widgets/dialogue_superpose.h"
#include "screens/shared/widgets/impression_liste_boutique.h"
#include "core/widgets/largeur_dialogue.h"
#include "core/widgets/tache.h"
#include "screens/shared/widgets/barre_periode.h"
#include "screens/shared/widgets/champ_date.h"
#include "screens/shared/widgets/mise_en_page.h"
#include "screens/depenses/versements_pdf.h"
#include "screens/shared/widgets/barre_titre.h"
#include "screens/shared/widgets/cadre_liste_periode.h"
#include "screens/shared/widgets/filtre_chip.h"

#include <QComboBox>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace versementecran {
// Screen and printed list take their mode labels from the same function, so their wording cannot
// drift apart.
QString modeLabel(const QString& mode) { return versementspdf::modeLabel(mode); }
}  // namespace versementecran

namespace {

const QString kDfVersements = QStringLiteral("dd/MM/yyyy");

// An empty value shows as a dash, so that a blank cell is not taken for a display problem.
QString tiretVersement(const QString& t) { return t.isEmpty() ? QStringLiteral("-") : t; }

// Where each part of a deposit's card stands: the bank and amount line, the date, the wrapping
// blocks of labelled values (the mode as a badge among them), the two icons at the right.
struct GeometrieCarte {
    struct Bloc {
        QRect zone;
        QString libelle;  // "" for the mode badge
        QString valeur;
    };
    QRect carte, ligne1, ligne2, modifier, supprimer;
    QList<Bloc> blocs;
    // Height of the whole row, including the 4 pixels left free above and below the frame; carte
    // is the frame alone.
    int hauteur = 0;
};

// Width of one block in pixels. It is also the least width given to the text area, so that one
// block fits.
constexpr int kBlocCarte = 100;

// sizeHint, paint and editorEvent all take their positions from here, so the icons drawn and the
// zones that react to a tap coincide as long as the three pass the same width, deposit and font.
// Only the left, top and width of rect are read, which is why sizeHint can pass a height of 0.
GeometrieCarte geometrieCarte(const QRect& rect, const VersementBancaire& v, const QFont& police) {
    const QFontMetrics fm(police);
    GeometrieCarte g;
    const int marge = 12, icones = 80;
    const int x0 = rect.left() + marge;
    // The margins take 24 and the icons 80, so a rectangle 360 wide leaves 256 for the text.
    const int largeur = std::max(kBlocCarte, rect.width() - 2 * marge - icones);
    // 4 pixels stay outside the frame and 10 are padding inside it.
    int y = rect.top() + 4 + 10;
    g.ligne1 = QRect(x0, y, largeur, fm.height() + 6);
    y += g.ligne1.height();
    g.ligne2 = QRect(x0, y, largeur, fm.height() + 2);
    y += g.ligne2.height() + 6;
    // The account and the reference are left out when empty, but the mode and the agent are added
    // in each case. There are therefore 2 to 4 blocks, and at least one row of them.
    QList<std::pair<QString, QString>> paires;
    if (!v.compteNumero.isEmpty()) paires.append({QStringLiteral("Compte"), v.compteNumero});
    paires.append({QString(), versementecran::modeLabel(v.mode)});
    if (!v.reference.isEmpty()) paires.append({QStringLiteral("Reference"), v.reference});
    paires.append({QStringLiteral("Agent"), v.agentNom ? tiretVersement(*v.agentNom) : QStringLiteral("-")});
    // A block holds a label line, a value line and 4 spare pixels. With a font height of 16 that
    // is 36, and paint ends the value line at 16 + 2 + 16 = 34.
    const int hBloc = 2 * fm.height() + 4, ecart = 8;
    int x = x0;
    for (const auto& [libelle, valeur] : paires) {
        // A block that would pass the right edge starts a new row; the test on x keeps the first
        // block of a row from leaving an empty row behind. With x0 = 12 and a width of 256 the
        // limit is 268: blocks at 12 and 120 fit, while a third at 228 would end at 328 and wraps.
        if (x > x0 && x + kBlocCarte > x0 + largeur) {
            x = x0;
            y += hBloc + 4;
        }
        g.blocs.append({QRect(x, y, kBlocCarte, hBloc), libelle, valeur});
        x += kBlocCarte + ecart;
    }
    // The loop moves y only when it wraps, so the height of the last row is added here.
    y += hBloc + 10;
    // With a font height of 16, top 0 and one row of blocks, y goes 14, 36, 60 and 106. The frame
    // then starts at 4 and is 102 high, and the row takes 110.
    g.carte = QRect(rect.left(), rect.top() + 4, rect.width(), y - rect.top() - 4);
    const int yc = g.carte.center().y() - 16;
    // Both icon zones are 32 square and centred on the frame's height. The shift of 40 leaves 8
    // between them, so they use 72 of the 80 pixels kept free on the right.
    g.supprimer = QRect(g.carte.right() - marge - 32, yc, 32, 32);
    g.modifier = g.supprimer.translated(-40, 0);
    g.hauteur = y - rect.top() + 4;
    return g;
}

// One framed card per deposit in the compact layout; a tap on its pencil or bin edits or deletes it.
class DelegueCarteVersement : public QStyledItemDelegate {
public:
    // The view is the delegate's parent and so deletes it. The action receives the row and the
    // column constant, Modifier or Supprimer, of the icon tapped.
    DelegueCarteVersement(QListView* vue, std::function<void(int, int)> action)
        : QStyledItemDelegate(vue), vue_(vue), action_(std::move(action)) {}

    QSize sizeHint(const QStyleOptionViewItem& o, const QModelIndex& i) const override {
        // The card fills the viewport less the view's spacing on both sides, so its size must be
        // worked out again when the view is resized; disposer asks for that.
        const int w = vue_->viewport()->width() - 2 * vue_->spacing();
        return {w, geometrieCarte(QRect(0, 0, w, 0), versement(i), o.font).hauteur};
    }

    void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override {
        const ThemeTolvane& t = AppTheme::courant();
        const VersementBancaire& v = versement(i);
        const GeometrieCarte g = geometrieCarte(o.rect, v, o.font);
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        p->setPen(QPen(t.bordure, 1));
        p->setBrush(t.fondCarte);
        // A 1-pixel outline reaches one pixel past the rectangle on the right and at the bottom,
        // so both edges are pulled in by 1 to stay inside the frame.
        p->drawRoundedRect(g.carte.adjusted(0, 0, -1, -1), 8, 8);
        QFont gras = o.font;
        gras.setBold(true);
        const QString montant = Formatters::nombreFcfa(v.montant);
        // The amount is measured first, in the bold font it is drawn with, and the bank name gets
        // the rest less a gap of 12. On a line of 256 an amount of 90 leaves 154, and a longer
        // name is elided, so the amount stays whole.
        const int wMontant = QFontMetrics(gras).horizontalAdvance(montant);
        p->setFont(gras);
        p->setPen(t.texte);
        p->drawText(g.ligne1.adjusted(0, 0, -wMontant - 12, 0), Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(gras).elidedText(v.banqueNom, Qt::ElideRight, g.ligne1.width() - wMontant - 12));
        p->drawText(g.ligne1, Qt::AlignRight | Qt::AlignVCenter, montant);
        p->setFont(o.font);
        p->setPen(t.texteSecondaire);
        p->drawText(g.ligne2, Qt::AlignLeft | Qt::AlignVCenter, v.date.toString(kDfVersements));
        const QFontMetrics fm(o.font);
        for (const GeometrieCarte::Bloc& b : g.blocs) {
            // An empty label marks the payment mode, which is drawn as a badge in a smaller bold
            // font.
            if (b.libelle.isEmpty()) {
                QFont f = o.font;
                f.setPointSizeF(o.font.pointSizeF() * 0.85);
                f.setBold(true);
                p->setFont(f);
                // The badge is its text plus 14 pixels, cut to the block's width so that it does
                // not run into the next block.
                const int w = std::min(b.zone.width(), QFontMetrics(f).horizontalAdvance(b.valeur) + 14);
                const QRect badge(b.zone.left(), b.zone.center().y() - 10, w, 20);
                p->setPen(QPen(t.primaire, 1));
                p->setBrush(t.couleur(RoleCouleur::primaire, 30));
                p->drawRoundedRect(badge, 6, 6);
                p->setPen(t.primaire);
                p->drawText(badge, Qt::AlignCenter, b.valeur);
                continue;
            }
            // Font and colour are set again here because a badge drawn just before leaves its own
            // on the painter.
            const QRect haut(b.zone.left(), b.zone.top(), b.zone.width(), fm.height());
            p->setFont(o.font);
            p->setPen(t.texteSecondaire);
            p->drawText(haut, Qt::AlignLeft | Qt::AlignVCenter, b.libelle);
            p->setPen(t.texte);
            p->drawText(haut.translated(0, fm.height() + 2), Qt::AlignLeft | Qt::AlignVCenter,
                        fm.elidedText(b.valeur, Qt::ElideRight, b.zone.width()));
        }
        icones::icone(icones::crayon, [] {
            return AppTheme::courant().texte;
        }).paint(p, g.modifier.adjusted(6, 6, -6, -6));
        icones::icone(icones::corbeille, RoleCouleur::erreur).paint(p, g.supprimer.adjusted(6, 6, -6, -6));
        p->restore();
    }

    // Rebuilds the geometry from the rectangle, deposit and font given for the event, then
    // compares the release point with the two icon zones. Elsewhere on the card it returns false,
    // which leaves the event to the view.
    bool editorEvent(QEvent* e, QAbstractItemModel*, const QStyleOptionViewItem& o, const QModelIndex& i) override {
        if (e->type() != QEvent::MouseButtonRelease) return false;
        const QPoint pos = static_cast<QMouseEvent*>(e)->position().toPoint();
        const GeometrieCarte g = geometrieCarte(o.rect, versement(i), o.font);
        if (g.modifier.contains(pos))
            action_(i.row(), VersementsModele::Modifier);
        else if (g.supprimer.contains(pos))
            action_(i.row(), VersementsModele::Supprimer);
        else
            return false;
        return true;
    }

private:
    // The cast is unchecked, so this delegate must be used on a view whose model is a
    // VersementsModele directly; a proxy model in between would break it.
    static const VersementBancaire& versement(const QModelIndex& i) {
        return static_cast<const VersementsModele*>(i.model())->versement(i.row());
    }
    QListView* vue_;
    std::function<void(int, int)> action_;
};

}  // namespace

// ---------------------------------------------------------------- model

QVariant VersementsModele::data(const QModelIndex& i, int role) const {
    // An invalid index, or a row past the end of the list, yields an empty value before the row is
    // read.
    if (!i.isValid() || i.row() >= lignes().size()) return {};
    const VersementBancaire& v = lignes().at(i.row());
    const int c = i.column();
    if (role == Qt::DisplayRole) {
        switch (c) {
            case Date:
                return v.date.toString(kDfVersements);
            case Banque:
                return v.banqueNom;
            case Compte:
                return tiretVersement(v.compteNumero);
            case Mode:
                return versementecran::modeLabel(v.mode);
            case Montant:
                return Formatters::nombreFcfa(v.montant);
            case Reference:
                return tiretVersement(v.reference);
            case Agent:
                // The agent's name may be absent or present but empty; both show as a dash.
                return v.agentNom ? tiretVersement(*v.agentNom) : QStringLiteral("-");
            default:
                return {};
        }
    }
    if (role == Qt::DecorationRole) {
        // The two action columns have no text: they reach the default case above and show just an
        // icon and a tooltip.
        if (c == Modifier) return icones::icone(icones::crayon, [] { return AppTheme::courant().texte; });
        if (c == Supprimer) return icones::icone(icones::corbeille, RoleCouleur::erreur);
    }
    if (role == Qt::ToolTipRole) {
        if (c == Modifier) return QStringLiteral("Modifier");
        if (c == Supprimer) return QStringLiteral("Supprimer");
    }
    if (role == Qt::FontRole && (c == Banque || c == Montant)) {
        QFont f;
        f.setBold(true);
        return f;
    }
    if (role == Qt::TextAlignmentRole) {
        if (c == Montant) return int(Qt::AlignRight | Qt::AlignVCenter);
        // The comparison covers Modifier and the columns after it, so it relies on the two icon
        // columns staying last.
        if (c == Mode || c >= Modifier) return int(Qt::AlignCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    }
    return {};
}

QVariant VersementsModele::headerData(int section, Qt::Orientation o, int role) const {
    if (o != Qt::Horizontal || role != Qt::DisplayRole) return {};
    // Titles are looked up by column number, so their order must follow the model's columns. The
    // two blanks belong to the icon columns, and value() returns an empty text for a number
    // outside the list.
    static const QStringList t{"Date", "Banque", "Compte", "Mode", "Montant", "Reference", "Agent", "", ""};
    return t.value(section);
}

// ---------------------------------------------------------------- form

FormVersement::FormVersement(QWidget* contexte, QList<versement::Banque> banques,
                             const VersementBancaireService& service, const Horloge& horloge,
                             std::optional<VersementBancaire> edite)
    : QObject(contexte),
      saisie_(edite ? SaisieVersement::edition(std::move(banques), *edite)
                    : SaisieVersement::nouvelle(std::move(banques), horloge.aujourdhui())),
      service_(service),
      edite_(std::move(edite)) {
    // The initialisers read edite for saisie_ before moving it into edite_. Members are
    // initialised in the order the class declares them, so saisie_ must stay declared ahead of
    // edite_.
    dialogue_ = new DialogueSuperpose(contexte, responsiveDialogWidth(contexte, 440));
    dialogue_->setObjectName(QStringLiteral("FormVersement"));
    dialogue_->definirFermableDehors(false);
    dialogue_->definirTitre(icones::banque, edite_ ? QStringLiteral("Modifier le versement")
                                                   : QStringLiteral("Nouveau versement bancaire"));
    QWidget* carte = dialogue_->carte();
    date_ = new ChampDate(QStringLiteral("Date"), saisie_.date, carte);
    date_->definirDernierJour(horloge.aujourdhui());
    dialogue_->contenu()->addWidget(date_);
    banque_ = new QComboBox;
    banque_->setObjectName(QStringLiteral("banqueVersement"));
    // Each row carries the bank's id as its data, and the handlers and findData work with that id,
    // so the order of the rows has no meaning.
    for (const versement::Banque& b : saisie_.banques) banque_->addItem(b.nom, b.id);
    dialogue_->contenu()->addWidget(miseenpage::avecLibelle(QStringLiteral("Banque *"), banque_, carte));
    compte_ = new QComboBox;
    compte_->setObjectName(QStringLiteral("compteVersement"));
    // The combo and its label sit in one block, so that afficherBanque can hide both at once for a
    // bank without accounts.
    blocCompte_ = miseenpage::avecLibelle(QStringLiteral("Compte bancaire"), compte_, carte);
    dialogue_->contenu()->addWidget(blocCompte_);
    mode_ = new QComboBox;
    mode_->setObjectName(QStringLiteral("modeVersement"));
    mode_->addItem(QStringLiteral("Espèces"), QStringLiteral("especes"));
    mode_->addItem(QStringLiteral("Mobile Money"), QStringLiteral("mobile"));
    dialogue_->contenu()->addWidget(miseenpage::avecLibelle(QStringLiteral("Mode"), mode_, carte));
    montant_ = new QLineEdit;
    montant_->setObjectName(QStringLiteral("montantVersement"));
    montant_->setPlaceholderText(QStringLiteral("0"));
    montant_->setAlignment(Qt::AlignRight);
    attacherFiltre(montant_, MontantFormatter(bornes::chiffresEntiers(15, 2)));  // versements_bancaires.montant
    dialogue_->contenu()->addWidget(miseenpage::avecLibelle(QStringLiteral("Montant (FCFA) *"), montant_, carte));
    reference_ = new QLineEdit;
    reference_->setObjectName(QStringLiteral("referenceVersement"));
    reference_->setPlaceholderText(QStringLiteral("No. recu, reference..."));
    dialogue_->contenu()->addWidget(miseenpage::avecLibelle(QStringLiteral("Reference"), reference_, carte));
    notes_ = new QPlainTextEdit;
    notes_->setObjectName(QStringLiteral("notesVersement"));
    notes_->setPlaceholderText(QStringLiteral("Observations..."));
    // Room for three lines of text, plus 16 for what surrounds them.
    notes_->setFixedHeight(notes_->fontMetrics().lineSpacing() * 3 + 16);
    dialogue_->contenu()->addWidget(miseenpage::avecLibelle(QStringLiteral("Notes"), notes_, carte));

    annuler_ = new QPushButton(QStringLiteral("Annuler"), carte);
    annuler_->setProperty("variante", "texte");
    connect(annuler_, &QPushButton::clicked, dialogue_, [this] { dialogue_->fermer(0); });
    enregistrer_ = new QPushButton(QStringLiteral("Enregistrer"), carte);
    enregistrer_->setObjectName(QStringLiteral("enregistrerVersement"));
    enregistrer_->setProperty("variante", "rempli");
    enregistrer_->setIcon(icones::icone(icones::disquette, RoleCouleur::surAccent));
    connect(enregistrer_, &QPushButton::clicked, this, &FormVersement::_sauvegarder);
    dialogue_->ajouterAction(annuler_);
    dialogue_->ajouterAction(enregistrer_);

    // The handler ends in setCurrentIndex on this same combo, which does not emit activated, so it
    // does not call itself again.
    connect(banque_, &QComboBox::activated, this, [this](int i) { choisirBanque(banque_->itemData(i).toLongLong()); });
    connect(compte_, &QComboBox::activated, this, [this](int i) {
        const QVariant c = compte_->itemData(i);
        // The "-- Aucun --" row carries an invalid QVariant, read here as no account.
        saisie_.compte = c.isValid() ? std::optional<qint64>(c.toLongLong()) : std::nullopt;
    });
    // textChanged also fires for setText, so the first fill below passes through here and reaches
    // actualiser. Both buttons must therefore be created before that fill.
    connect(montant_, &QLineEdit::textChanged, this, [this](const QString& t) {
        saisie_.montantTexte = t;
        actualiser();
    });

    // A stored mode that is not in the list shows as the first row.
    mode_->setCurrentIndex(std::max(0, mode_->findData(saisie_.mode)));
    montant_->setText(saisie_.montantTexte);
    reference_->setText(saisie_.reference);
    notes_->setPlainText(saisie_.notes);
    // Comes last: it selects the bank, fills the accounts and sets the buttons from the completed
    // entry.
    afficherBanque();
}

// The state changes first, which also picks the bank's first account, and the widgets are then
// redrawn from it.
void FormVersement::choisirBanque(std::optional<qint64> id) {
    saisie_.choisirBanque(id);
    afficherBanque();
}

// Redraws the bank and account combos from saisie_. The accounts are rebuilt each time, since they
// depend on the bank.
void FormVersement::afficherBanque() {
    banque_->setCurrentIndex(saisie_.banque ? banque_->findData(*saisie_.banque) : -1);
    compte_->clear();
    compte_->addItem(QStringLiteral("-- Aucun --"), QVariant());
    for (const versement::CompteBancaire& c : saisie_.comptes()) compte_->addItem(c.numeroCompte, c.id);
    // Row 0 is "-- Aucun --", so it serves both for no account and for one that the bank's list
    // does not contain.
    compte_->setCurrentIndex(saisie_.compte ? std::max(0, compte_->findData(*saisie_.compte)) : 0);
    // When the block is hidden, compteEnvoye sends no account either.
    blocCompte_->setVisible(saisie_.avecComptes());
    actualiser();
}

bool FormVersement::_valid() const { return saisie_.valide(); }

// Saving needs a valid entry and no save under way; cancelling needs just the latter. It runs
// after a change of bank or amount, the two values valide looks at, and when a save starts or
// ends.
void FormVersement::actualiser() {
    enregistrer_->setEnabled(!enCours_ && _valid());
    annuler_->setEnabled(!enCours_);
    enregistrer_->setText(enCours_ ? QStringLiteral("Enregistrement...") : QStringLiteral("Enregistrer"));
}

void FormVersement::ouvrir() { dialogue_->ouvrir(); }

void FormVersement::_sauvegarder() {
    // The button is disabled in both cases, but the test also guards the dereference of
    // saisie_.banque below, since a valid entry has a bank.
    if (enCours_ || !_valid()) return;
    enCours_ = true;
    actualiser();
    // These four values are taken from their widgets only now. Bank, account and amount are
    // already current in saisie_, because their handlers write each change to it.
    saisie_.date = date_->date();
    saisie_.mode = mode_->currentData().toString();
    saisie_.notes = notes_->toPlainText().trimmed();
    saisie_.reference = reference_->text().trimmed();
    const qint64 banque = *saisie_.banque;
    const std::optional<qint64> compte = saisie_.compteEnvoye();
    const QDate date = saisie_.date;
    const Montant montant = saisie_.montant();
    const QString mode = saisie_.mode, notes = saisie_.notes, reference = saisie_.reference;
    const VersementBancaireService s = service_;
    // The id tells the two cases apart in the task: present for an edit, absent for a new deposit.
    const std::optional<qint64> id = edite_ ? std::optional<qint64>(edite_->id) : std::nullopt;
    // The result may arrive after the dialog has been destroyed. The QPointer is then null, and
    // the handler returns before actualiser touches buttons that went with it.
    QPointer<DialogueSuperpose> d(dialogue_);
    tache::lancer(
        dialogue_,
        [=]() mutable {
            // The captured copy is const because s is, so the call is made on a copy that is not.
            VersementBancaireService service = s;
            // The two calls take the mode and the amount in opposite orders: updateVersement has
            // the mode first, saveVersement the amount.
            return id ? service.updateVersement(*id, banque, compte, date, mode, montant, notes, reference)
                      : service.saveVersement(banque, compte, date, montant, mode, notes, reference);
        },
        [this, d](tache::Issue<ResultatVersement> r) {
            if (!d) return;
            enCours_ = false;
            actualiser();
            // A message means the save did not go through: it is shown and the dialog stays open
            // with the entry in it. The buttons are already enabled again at that point, so the
            // user can try once more.
            if (const auto echec = tache::echecResultat(r, QStringLiteral("Erreur lors de l'enregistrement")))
                return _dialogAvertissement(*echec);
            emit enregistre();
            dialogue_->fermer(1);
        });
}

void FormVersement::_dialogAvertissement(const QString& message) {
    // The warning opens over the form's dialog and closes alone, so the entry underneath is kept.
    auto* d = new DialogueSuperpose(dialogue_, responsiveDialogWidth(dialogue_, 360));
    d->setObjectName(QStringLiteral("avertissementVersement"));
    d->definirTitre(icones::avertissement, QStringLiteral("Erreur"), RoleCouleur::avertissement);
    auto* l = new QLabel(message, d->carte());
    l->setObjectName(QStringLiteral("texteAvertissement"));
    l->setWordWrap(true);
    d->contenu()->addWidget(l);
    auto* ok = new QPushButton(QStringLiteral("OK"), d->carte());
    ok->setProperty("variante", "rempli");
    connect(ok, &QPushButton::clicked, d, [d] { d->fermer(0); });
    d->ajouterAction(ok);
    d->ouvrir();
}

// ---------------------------------------------------------------- screen

VersementBancaireScreen::VersementBancaireScreen(DatabaseService& db, const SessionUtilisateur& session,
                                                 const Horloge& horloge, QWidget* parent)
    : QWidget(parent), db_(db), horloge_(horloge), service_(db, session, horloge), etat_(horloge.maintenant()) {
    setObjectName(QStringLiteral("VersementBancaireScreen"));
    // The widgets must exist before lireBanques, whose result fills the combos and ends in a
    // redraw. Until then chargement is true and the waiting page shows.
    construire();
    lireBanques();
}

// The banks first, then the deposits; banks that could not be read say so in their drop-down and
// are read again with the next reload.
void VersementBancaireScreen::lireBanques() {
    VersementBancaireService s = service_;
    tache::lancer(
        this, [s]() mutable { return s.getBanques(); },
        [this](tache::Issue<QList<versement::Banque>> r) {
            // _charger and _ouvrirFormulaire consult this flag: without the banks, the first reads
            // them again and the second refuses to open.
            banquesLues_ = r.ok();
            if (!r.ok()) {
                banquesInjoignables_ = listeperiode::injoignable(r);
                listeperiode::choixIllisibles(banque_, QStringLiteral("les banques"), banquesInjoignables_);
                // The block starts hidden, so it has to be shown for the message in the drop-down
                // to be seen.
                blocBanque_->show();
            } else {
                etat_.banques = *r;
                banque_->clear();
                banque_->addItem(QStringLiteral("Toutes"), QVariant());
                for (const versement::Banque& b : etat_.banques) banque_->addItem(b.nom, b.id);
                // With no bank at all there is nothing to filter by, so both filters disappear.
                blocBanque_->setVisible(!etat_.banques.isEmpty());
            }
            // Runs whether or not the banks were read, so a failure on the banks does not hold
            // back the deposits.
            remplirComptes();
            lireVersements();
        });
}

// Builds the page from top to bottom. afficher closes the method because it uses the list, the
// footer, the failure notice and the print button, all of which must exist by then.
void VersementBancaireScreen::construire() {
    QVBoxLayout* c = listeperiode::page(this, construireTitre(), {16, 10, 16, 12});
    QWidget* contenu = c->parentWidget();
    c->addWidget(construireFiltres(contenu));
    echec_ = new listeperiode::EchecLecture(contenu, QStringLiteral("les versements"), [this] { _charger(); });
    c->addWidget(echec_, 0, Qt::AlignTop);
    // The stretch of 1 gives the list the height left over by the other parts.
    c->addWidget(construireListe(contenu), 1);
    c->addWidget(construirePied(contenu));
    afficher();
}

// The title strip and its reload button.
QWidget* VersementBancaireScreen::construireTitre() {
    return listeperiode::titreActualiser(this, icones::banque, QStringLiteral("Versement bancaire"),
                                         QStringLiteral("rechargerVersements"), [this] { _charger(); });
}

// The period, the bank and account (shown once banks are loaded), then the list's actions.
QWidget* VersementBancaireScreen::construireFiltres(QWidget* contenu) {
    const listeperiode::Filtres f =
        listeperiode::filtres(contenu, QStringLiteral("filtresVersements"), etat_.du, etat_.au, horloge_.aujourdhui());
    QWidget* barre = f.barre;
    FluxCentre* flux = f.flux;
    barrePeriode_ = f.periode;
    // Only the state changes here; the list keeps showing the former period until _charger runs.
    connect(barrePeriode_, &BarrePeriode::changee, this, [this](std::optional<QDate> du, std::optional<QDate> au) {
        etat_.du = *du;
        etat_.au = *au;
    });
    // One container for the bank and account filters, so that lireBanques shows or hides them
    // together.
    blocBanque_ = new QWidget(barre);
    auto* hb = new QHBoxLayout(blocBanque_);
    hb->setContentsMargins(0, 0, 0, 0);
    hb->setSpacing(10);
    banque_ = new QComboBox;
    banque_->setObjectName(QStringLiteral("filtreBanque"));
    banque_->setMinimumWidth(150);
    compte_ = new QComboBox;
    compte_->setObjectName(QStringLiteral("filtreCompte"));
    compte_->setMinimumWidth(130);
    hb->addWidget(miseenpage::avecLibelle(QStringLiteral("Banque"), banque_, blocBanque_));
    hb->addWidget(miseenpage::avecLibelle(QStringLiteral("Compte"), compte_, blocBanque_));
    blocBanque_->hide();
    connect(banque_, &QComboBox::activated, this, [this](int i) {
        const QVariant d = banque_->itemData(i);
        // The "Toutes" row carries an invalid QVariant, which becomes no bank, meaning all of
        // them.
        choisirBanque(d.isValid() ? std::optional<qint64>(d.toLongLong()) : std::nullopt);
    });
    connect(compte_, &QComboBox::activated, this, [this](int i) {
        const QVariant d = compte_->itemData(i);
        etat_.compte = d.isValid() ? std::optional<qint64>(d.toLongLong()) : std::nullopt;
    });
    flux->addWidget(blocBanque_);
    auto* actualiser = miseenpage::bouton(
        QStringLiteral("Actualiser"),
        {.nom = QStringLiteral("actualiserVersements"), .variante = "contour", .glyphe = icones::loupe}, barre);
    connect(actualiser, &QPushButton::clicked, this, [this] { _charger(); });
    flux->addWidget(actualiser);
    // Kept as a member because afficher disables it while the list is empty.
    imprimer_ = miseenpage::bouton(
        QStringLiteral("Imprimer liste"),
        {.nom = QStringLiteral("imprimerListe"), .variante = "contour", .glyphe = icones::imprimante}, barre);
    connect(imprimer_, &QPushButton::clicked, this, &VersementBancaireScreen::_imprimerListe);
    flux->addWidget(imprimer_);
    auto* nouveau = miseenpage::bouton(
        QStringLiteral("Nouveau versement"),
        {.nom = QStringLiteral("nouveauVersement"), .variante = "rempli", .glyphe = icones::plus}, barre);
    connect(nouveau, &QPushButton::clicked, this, [this] { _ouvrirFormulaire(); });
    flux->addWidget(nouveau);
    return barre;
}

// The list: waiting, empty, the table (wide) or the cards (narrow).
QWidget* VersementBancaireScreen::construireListe(QWidget* contenu) {
    pile_ = new QStackedWidget(contenu);
    QLabel* attente = listeperiode::texteAttente(pile_, QStringLiteral("Chargement..."));
    QLabel* vide = listeperiode::texteVide(pile_, QStringLiteral("Aucun versement sur cette periode"),
                                           QStringLiteral("videVersements"));
    table_ = listeperiode::table(pile_, QStringLiteral("tableVersements"), nullptr, 40);
    modele_ = new VersementsModele(table_);
    table_->setModel(modele_);
    // A click matters in the two icon columns alone; elsewhere in the row it does nothing.
    connect(table_, &QTableView::clicked, this, [this](const QModelIndex& i) {
        if (!i.isValid()) return;
        if (i.column() == VersementsModele::Modifier) _ouvrirModifier(modele_->versement(i.row()));
        if (i.column() == VersementsModele::Supprimer) _confirmerSupprimer(modele_->versement(i.row()));
    });
    cartes_ = new QListView(pile_);
    cartes_->setObjectName(QStringLiteral("cartesVersements"));
    cartes_->setModel(modele_);
    // A list view displays a single column. Which one hardly matters here, since the delegate
    // draws the whole deposit from the row.
    cartes_->setModelColumn(VersementsModele::Banque);
    cartes_->setItemDelegate(new DelegueCarteVersement(cartes_, [this](int rang, int action) {
        // The edit or delete runs once the tap has been handled.
        const VersementBancaire v = modele_->versement(rang);
        // The deposit was copied before queuing because a reload may refill the model before the
        // call runs, and the same row could then hold another deposit.
        QMetaObject::invokeMethod(
            this,
            [this, v, action] {
                if (action == VersementsModele::Modifier)
                    _ouvrirModifier(v);
                else
                    _confirmerSupprimer(v);
            },
            Qt::QueuedConnection);
    }));
    cartes_->setFrameShape(QFrame::NoFrame);
    cartes_->setSelectionMode(QAbstractItemView::NoSelection);
    cartes_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The cards' width follows the viewport, so the view must lay them out again when it is
    // resized.
    cartes_->setResizeMode(QListView::Adjust);
    // Cards differ in height with the number of block rows, so the view must ask for the size of
    // each one.
    cartes_->setUniformItemSizes(false);
    cartes_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    cartes_->setSpacing(4);
    // The order fixes the page numbers that afficher uses: 0 waiting, 1 empty, 2 table, 3 cards.
    pile_->addWidget(attente);
    pile_->addWidget(vide);
    pile_->addWidget(table_);
    pile_->addWidget(cartes_);
    return pile_;
}

// The count and the total.
QWidget* VersementBancaireScreen::construirePied(QWidget* contenu) {
    auto* pied = new QWidget(contenu);
    pied_ = pied;
    pied->setObjectName(QStringLiteral("piedVersements"));
    auto* hp = new QHBoxLayout(pied);
    hp->setContentsMargins(0, 0, 0, 0);
    nombre_ = new QLabel(pied);
    nombre_->setObjectName(QStringLiteral("nombreVersements"));
    total_ = new QLabel(pied);
    total_->setObjectName(QStringLiteral("totalVersements"));
    apparence::texte(total_, 16, 700);
    hp->addWidget(nombre_);
    hp->addStretch(1);
    hp->addWidget(total_);
    return pied;
}

// Measured on this screen and not on the window, so whatever stands beside it does not count.
bool VersementBancaireScreen::dispositionLarge() const { return width() >= 1000; }

// Fits the page to the current width: column sizes, table or cards, and the footer. It runs after
// each resize and at the end of afficher, so it must work with an empty list too.
void VersementBancaireScreen::disposer() {
    auto* h = table_->horizontalHeader();
    // The call without a column applies to all of them, so it must come before the fixed
    // exceptions for the date and the two icons.
    h->setSectionResizeMode(QHeaderView::Stretch);
    h->setSectionResizeMode(VersementsModele::Date, QHeaderView::Fixed);
    h->resizeSection(VersementsModele::Date, 85);
    for (int c : {VersementsModele::Modifier, VersementsModele::Supprimer}) {
        h->setSectionResizeMode(c, QHeaderView::Fixed);
        h->resizeSection(c, 40);
    }
    const bool large = dispositionLarge();
    // While the list is loading or empty, the page chosen by afficher stays in place.
    if (!etat_.chargement && !etat_.versements.isEmpty())
        pile_->setCurrentWidget(large ? static_cast<QWidget*>(table_) : cartes_);
    // Wide: the total alone, under the amount column; compact: the count at the left, "Total : " at the right.
    nombre_->setVisible(!large);
    const QString total = Formatters::nombreFcfa(_totalMontant());
    total_->setText(large ? total : QStringLiteral("Total : ") + total);
    int droite = 0;
    if (large) {
        // The right margin puts the end of the total under the end of the amount column. With a
        // viewport of 1000, a column ending at 700 and a frame of 1, it is 300 + 1 = 301. The max
        // keeps it from going negative when the columns run past the viewport.
        const int finMontant =
            h->sectionViewportPosition(VersementsModele::Montant) + h->sectionSize(VersementsModele::Montant);
        droite = std::max(0, table_->viewport()->width() - finMontant) + table_->frameWidth();
    }
    pied_->layout()->setContentsMargins(0, 0, droite, 0);
    // Card sizes depend on the viewport's width and on the deposits, so the layout is done again
    // after either changes.
    cartes_->doItemsLayout();
}

void VersementBancaireScreen::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    disposer();
}

void VersementBancaireScreen::afficher() {
    // The model is filled first, because disposer lays the cards out from its rows.
    modele_->definir(etat_.versements);
    // Page 2 is the table whatever the width; disposer, called last, replaces it with the cards on
    // a narrow screen.
    pile_->setCurrentIndex(etat_.chargement ? 0 : (etat_.versements.isEmpty() ? 1 : 2));
    // Depending on whether there are deposits to show, the failure notice may take the place of
    // both the list and the footer.
    const bool masque = echec_->masque(etat_.versements.isEmpty());
    pile_->setVisible(!masque);
    pied_->setVisible(!masque);
    imprimer_->setEnabled(!etat_.versements.isEmpty());
    nombre_->setText(etat_.texteNombre());
    disposer();
}

void VersementBancaireScreen::remplirComptes() {
    compte_->clear();
    compte_->addItem(QStringLiteral("Tous"), QVariant());
    const QList<versement::CompteBancaire> comptes = etat_.comptesProposes();
    for (const versement::CompteBancaire& c : comptes) compte_->addItem(c.numeroCompte, c.id);
    // Without a chosen bank, or with one that has no accounts, "Tous" is the single row and the
    // combo is disabled.
    compte_->setEnabled(!comptes.isEmpty());
    compte_->setCurrentIndex(0);
}

Montant VersementBancaireScreen::_totalMontant() const { return etat_.total(); }

// lireBanques finishes by reading the deposits, so the list is refreshed on both paths.
void VersementBancaireScreen::_charger() {
    if (!banquesLues_) return lireBanques();
    lireVersements();
}

void VersementBancaireScreen::lireVersements() {
    VersementBancaireService s = service_;
    // The filters are copied at launch, so a choice made while the read is running does not alter
    // it.
    const auto b = etat_.banque, c = etat_.compte;
    const QDate du = etat_.du, au = etat_.au;
    tache::lancer(
        this, [s, b, c, du, au]() mutable { return s.getVersements(b, c, du, au); },
        [this](tache::Issue<QList<VersementBancaire>> r) {
            // A failed read keeps the deposits shown and says so.
            if (echec_->lu(r)) etat_.versements = *r;
            // Cleared after a failure too; otherwise the waiting page would stay up.
            etat_.chargement = false;
            // Counts finished reads, failed ones included.
            ++termines_;
            afficher();
        });
}

// Sets the state and the period bar together, so that the next read uses the day on display. The
// list itself is not read here.
void VersementBancaireScreen::definirDu(const QDate& d) {
    etat_.du = d;
    barrePeriode_->definirDu(d);
}

void VersementBancaireScreen::definirAu(const QDate& d) {
    etat_.au = d;
    barrePeriode_->definirAu(d);
}

void VersementBancaireScreen::choisirBanque(std::optional<qint64> id) {
    // The state must change first, because remplirComptes lists the accounts of etat_.banque. It
    // also drops the account, which agrees with the "Tous" row selected there.
    etat_.choisirBanque(id);
    banque_->setCurrentIndex(id ? std::max(0, banque_->findData(*id)) : 0);
    remplirComptes();
}

// The account is found in the combo only if its bank was chosen before, since remplirComptes lists
// that bank's accounts alone.
void VersementBancaireScreen::choisirCompte(std::optional<qint64> id) {
    etat_.compte = id;
    compte_->setCurrentIndex(id ? std::max(0, compte_->findData(*id)) : 0);
}

// Returns null when the form is refused, after saying why in the message bar, so a caller must
// test the result.
FormVersement* VersementBancaireScreen::_ouvrirFormulaire() {
    // Banks that could not be read are no "Aucune banque disponible".
    if (!banquesLues_) {
        BarreMessage::erreur(this,
                             listeperiode::EchecLecture::phrase(QStringLiteral("les banques"), banquesInjoignables_));
        return nullptr;
    }
    if (const std::optional<QString> refus = etat_.refusNouveau()) {
        BarreMessage::erreur(this, *refus);
        return nullptr;
    }
    auto* f = new FormVersement(this, etat_.banques, service_, horloge_);
    connect(f, &FormVersement::enregistre, this, [this] {
        _charger();
        BarreMessage::succes(this, QStringLiteral("Versement enregistre"));
    });
    f->ouvrir();
    return f;
}

// No check on the banks here: if the deposit's bank is not among those read, the form opens with
// none chosen and saving stays disabled.
FormVersement* VersementBancaireScreen::_ouvrirModifier(const VersementBancaire& v) {
    auto* f = new FormVersement(this, etat_.banques, service_, horloge_, v);
    connect(f, &FormVersement::enregistre, this, [this] {
        _charger();
        BarreMessage::succes(this, QStringLiteral("Versement modifié"));
    });
    f->ouvrir();
    return f;
}

void VersementBancaireScreen::_confirmerSupprimer(const VersementBancaire& v) {
    // Only the id is kept for the answer, since v may refer to a row of the model that a reload
    // replaces in the meantime.
    const qint64 id = v.id;
    confirmer(this,
              {QStringLiteral("Confirmer la suppression"), etat_.questionSuppression(v), QStringLiteral("Supprimer")},
              [this, id](bool oui) {
                  if (!oui) return;
                  VersementBancaireService s = service_;
                  tache::lancer(
                      this, [s, id]() mutable { return s.supprimerVersement(id); },
                      [this](tache::Issue<ResultatVersement> r) {
                          // A failure is said in the red bar; the list is read again either way.
                          if (const auto echec =
                                  tache::echecResultat(r, QStringLiteral("Le versement n'a pas pu être supprimé.")))
                              BarreMessage::erreur(this, *echec);
                          _charger();
                      });
              });
}

void VersementBancaireScreen::_imprimerListe() {
    if (etat_.versements.isEmpty()) return;
    // The list and its dates are copied, so a reload during the preview does not change what is
    // printed. The clock is held by pointer and must outlive the preview; it is read when the
    // document is built, not when the button is pressed.
    const QList<VersementBancaire> liste = etat_.versements;
    const QDate du = etat_.du, au = etat_.au;
    const Horloge* h = &horloge_;
    impressionliste::imprimerListe(this, &db_,
                                   {.nomObjet = QStringLiteral("impressionVersements"),
                                    .texte = etat_.texteImpression(),
                                    .prefixe = QStringLiteral("VersementsBancaires_"),
                                    .du = du,
                                    .au = au,
                                    .titreApercu = QStringLiteral("Aperçu — Versements Bancaires"),
                                    .orientation = pdf::Orientation::Paysage},
                                   [liste, du, au, h](const impressionliste::ContexteListe& c) {
                                       return versementspdf::_construireListePdf(c.config, c.gras, c.regulier, c.format,
                                                                                 c.a4, liste, du, au, h->maintenant());
                                   });
}
