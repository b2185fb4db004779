/*
 * Lists the past closings for a period, a register and an agent, with their totals, and starts the
 * detail, the cancelling and the printing from there. The filters only set the values that the
 * next load copies; the load runs on a worker and stores its list with the period it asked for,
 * and afficher() then rebuilds the rows and the footer from that list. The same data is shown as a
 * table or as cards depending on the width. Prints and cancellations first ask a question, then
 * read or write on a worker and report back on the screen.
 */
#include "screens/caisse/historique_arrets_screen.h"

#include "core/theme/app_theme.h"
#include "core/utils/formatters.h"
#include "core/widgets/apparence.h"
#include "core/utils/police_pdf.h"
#include "core/widgets/choix_impression.h"
#include "core/widgets/apercu_pdf.h"
#include "screens/shared/widgets/cadre_liste_periode.h"
#include "screens/shared/widgets/apercu_tickets.h"
#include "core/widgets/barre_message.h"
#include "core/widgets/confirmation.h"
#include "core/widgets/dialogue_superpose.h"
#include "core/widgets/icones.h"
#include "core/widgets/imprimer_direct.h"
#include "core/widgets/indicateur.h"
#include "core/widgets/largeur_dialogue.h"
#include "screens/shared/widgets/mise_en_page.h"
#include "screens/shared/widgets/relais_impression.h"
#include "core/widgets/tache.h"
#include "platform/plugins.h"
#include "screens/caisse/dialog_detail_arret.h"
#include "screens/caisse/formats_arret.h"
#include "screens/caisse/historique_arrets_pdf.h"
#include "screens/shared/session_shell.h"
#include "screens/shared/widgets/barre_titre.h"
#include "screens/shared/widgets/filtre_chip.h"
#include "screens/shared/widgets/barre_periode.h"
#include "models/recu_vente_data.h"
#include "services/caisse/arret_caisse_document.h"
#include "services/commun/database_service.h"
#include "services/parametres/parametres_service.h"
#include "services/commun/session_absente.h"
#include "services/commun/session_utilisateur.h"
#include "services/impression/ticket_printer_service.h"
#include "tolvane/pdf_printing.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace historiquearrets {

// Relative widths of the table's columns; a small gap stands before "Agent".
constexpr int kLargeurs[] = {10, 11, 11, 9, 11, 11, 11, 15, 9};
// Compared with the window's width less the 32 pixels of side margins: a screen 1032 wide gets the
// table, one of 1031 the cards.
constexpr int kSeuilTableau = 1000;

// A row or card that acts as one large button. The action holds its own copy of the closing, so it
// stays valid after the list has been replaced.
class LigneArretTapable : public QFrame {
public:
    LigneArretTapable(std::function<void()> action, QWidget* parent) : QFrame(parent), action_(std::move(action)) {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* e) override {
        // The click counts on release and only inside the row, so a press that is dragged off it
        // opens nothing.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) action_();
    }

private:
    std::function<void()> action_;
};

// A cell in the sheet's size and weight, in the colour of an amount line when a tint is given.
QLabel* cellule(const QString& texte, QWidget* parent, Qt::Alignment a, int taille = 0, int graisse = 0,
                std::optional<arretecran::Teinte> teinte = std::nullopt) {
    auto* l = new QLabel(texte, parent);
    // The text's own width is ignored, so the weights given to the layout decide the column widths
    // and the columns line up from one row to the next whatever the amounts are.
    l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    l->setAlignment(a | Qt::AlignVCenter);
    apparence::texte(l, taille, graisse);
    arretecran::teinter(l, teinte);
    return l;
}

// The cells of one table row, by their relative widths; the last slot is the chevron's.
void rangee(QHBoxLayout* h, const QList<QWidget*>& cellules, QWidget* fin) {
    // The date and time column is never narrower than a whole "dd/MM/yyyy HH:mm" of the rows' face: its
    // share of a 1366-wide screen would cut the minutes. The header takes the same width.
    QWidget* date = cellules.at(0);
    // Applies the style sheet first; before that, font() may still return the default face and the
    // measure would be wrong.
    date->ensurePolished();
    QFont f = date->font();
    // Set by hand because the header cell is smaller and bold: measured in its own font, it would
    // get another width than the rows below.
    f.setPixelSize(14);
    f.setWeight(QFont::Normal);
    date->setMinimumWidth(QFontMetrics(f).horizontalAdvance(QStringLiteral("00/00/0000 00:00")) + 8);
    // The index picks the weight, so there can be no more cells than the nine entries of
    // kLargeurs, in the same order in the header, the rows and the footer.
    for (qsizetype i = 0; i < cellules.size(); ++i) {
        if (i == 7) h->addSpacing(8);
        h->addWidget(cellules.at(i), kLargeurs[i]);
    }
    h->addWidget(fin, 0);
}

QString agentDe(const ArretHistorique& a) {
    return a.agentNom && !a.agentNom->isEmpty() ? *a.agentNom : QStringLiteral("-");
}
QString caisseDe(const ArretHistorique& a) { return a.caisseNom.isEmpty() ? QStringLiteral("-") : a.caisseNom; }

// The sums of the closings shown. The three payment modes add up net amounts, as the rows do,
// whereas the printed list adds up sysEspeces, sysMobile and sysCarte.
struct Totaux {
    Montant net, compte, ecart, especes, mobile, carte;
};
Totaux totaux(const QList<ArretHistorique>& l) {
    Totaux t;
    for (const ArretHistorique& a : l) {
        t.net += a.netSystemeGlobal();
        t.compte += a.totalCompte();
        // Differences keep their sign and offset each other: +500 and -200 give +300.
        t.ecart += a.manqueSurplusGeneral();
        t.especes += a.netEspeces();
        t.mobile += a.netMobile();
        t.carte += a.netCarte();
    }
    return t;
}

// A print choice: "Annuler" and the given actions; `suite` gets the chosen value.
void choixImpressionArret(QWidget* ecran, const QString& nom, const QString& titre, const QString& texte,
                          const QList<std::pair<QString, QString>>& boutons,
                          std::function<void(const QString&)> suite) {
    choixImpression(ecran, nom, titre, texte, 440, boutons, std::move(suite));
}

OptionsApercuPdf optionsApercuArret(int largeur, int hauteur, const QString& nomTravail) {
    OptionsApercuPdf o;
    o.largeurMax = largeur;
    o.hauteurMax = hauteur;
    // A click beside the preview does not close it.
    o.fermerEnCliquantDehors = false;
    o.nomTravail = nomTravail;
    return o;
}

}  // namespace historiquearrets

HistoriqueArretsScreen::HistoriqueArretsScreen(DatabaseService* db, const SessionUtilisateur* session,
                                               ImprimanteTicket& imprimante, QWidget* parent, const Horloge& horloge)
    : QWidget(parent), db_(db), session_(session), imprimante_(imprimante), horloge_(horloge) {
    setObjectName(QStringLiteral("HistoriqueArretsScreen"));
    // The first period runs from the first of the month to today: on 17 May it is 1 to 17 May.
    const QDate aujourdhui = horloge_.aujourdhui();
    du_ = QDate(aujourdhui.year(), aujourdhui.month(), 1);
    au_ = aujourdhui;
    // The period of the list shown is kept apart from the one in the filters, since the user can
    // change the dates without reloading; the printed list must carry the first.
    duCharge_ = du_;
    auCharge_ = au_;
    // Without a database there is no service, and the loads then end at once with an empty list.
    if (db_) _service.emplace(*db_, sessionOuAbsente(session_));
    // Created before construire(), which connects the search field to the slot that starts it.
    minuterie_ = new QTimer(this);
    minuterie_->setSingleShot(true);
    minuterie_->setInterval(kDelaiRechercheMs);
    connect(minuterie_, &QTimer::timeout, this, [this] { _charger(); });
    construire();
    // The first load waits for the next turn of the event loop, so the constructor has finished
    // before it starts.
    QTimer::singleShot(0, this, [this] { _charger(); });
}

HistoriqueArretsScreen::~HistoriqueArretsScreen() { minuterie_->stop(); }

// The user who made the closing may cancel it; otherwise the role decides. With no user, or a
// closing without a recorded author, only the role counts.
bool HistoriqueArretsScreen::peutAnnuler(const ArretHistorique& a, std::optional<qint64> userId, const QString& role) {
    if (userId && a.creePar && *a.creePar == *userId) return true;
    return roles::gerantOuAdministrateur(role);
}

// Tells whether no other active closing of the same register comes after this one. At equal times
// the higher id is the later: of 41 and 42 stored at the same moment, 42 is the last. Cancelled
// closings neither qualify nor stand in the way, so once 42 is cancelled, 41 becomes the last.
bool HistoriqueArretsScreen::estDernierActifParmi(const ArretHistorique& a, const QList<ArretHistorique>& liste) {
    if (a.estAnnule()) return false;
    for (const ArretHistorique& b : liste) {
        if (b.estAnnule() || b.caisseId != a.caisseId) continue;
        if (b.createdAt > a.createdAt || (b.createdAt == a.createdAt && b.id > a.id)) return false;
    }
    return true;
}

// Compares within the closings loaded on the screen; it reads nothing from the database.
bool HistoriqueArretsScreen::_estDernierActif(const ArretHistorique& a) const {
    return estDernierActifParmi(a, arrets_);
}

// The order is that of the screen from top to bottom. afficher() comes last because it uses the
// print button, the heading, the list's marks and the footer, which must all exist by then.
void HistoriqueArretsScreen::construire() {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(barreTitre(this, icones::horlogeRetour, QStringLiteral("Historique des arrêts")).barre);

    contenu_ = new QWidget(this);
    auto* c = new QVBoxLayout(contenu_);
    c->setContentsMargins(16, 10, 16, 12);
    c->setSpacing(8);
    v->addWidget(contenu_, 1);

    c->addWidget(construireFiltres());
    c->addWidget(construireEntete());
    c->addWidget(construireListe(), 1);

    pied_ = new QFrame(contenu_);
    pied_->setObjectName(QStringLiteral("piedArrets"));
    piedDisposition_ = new QVBoxLayout(pied_);
    piedDisposition_->setContentsMargins(12, 8, 12, 8);
    c->addWidget(pied_);
    afficher();
}

// Filters: one row when there is room, wrapped lines otherwise.
QWidget* HistoriqueArretsScreen::construireFiltres() {
    auto* barre = barre_ = new QWidget(contenu_);
    barre->setObjectName(QStringLiteral("filtresHistoriqueArrets"));
    auto* flux = new FluxCentre(barre, 10, 8);
    barrePeriode_ =
        new BarrePeriode(du_, au_, barre, {.nomDu = QStringLiteral("dateDu"), .nomAu = QStringLiteral("dateAu")});
    barrePeriode_->definirDernierJour(horloge_.aujourdhui());
    // Only records the dates. The list is read again by "Actualiser", by Enter in the search field
    // or by another filter, so choosing both ends of a period does not cost two reads.
    connect(barrePeriode_, &BarrePeriode::changee, this, [this](std::optional<QDate> du, std::optional<QDate> au) {
        du_ = *du;
        au_ = *au;
    });
    flux->addWidget(barrePeriode_);
    recherche_ = new QLineEdit(barre);
    recherche_->setObjectName(QStringLiteral("rechercheAgent"));
    recherche_->setPlaceholderText(QStringLiteral("Rechercher un agent…"));
    recherche_->setClearButtonEnabled(true);
    recherche_->setFixedWidth(230);
    // Typing goes through the delay, while Enter loads at once.
    connect(recherche_, &QLineEdit::textChanged, this, &HistoriqueArretsScreen::_onAgentChanged);
    connect(recherche_, &QLineEdit::returnPressed, this, [this] { _charger(); });
    flux->addWidget(recherche_);
    choixCaisse_ = new QComboBox(barre);
    choixCaisse_->setObjectName(QStringLiteral("filtreCaisse"));
    choixCaisse_->setMinimumWidth(150);
    // An invalid value marks "all registers"; the handler below turns it into an empty filter.
    choixCaisse_->addItem(QStringLiteral("Toutes les caisses"), QVariant());
    // activated is sent for a user's choice only, so the index set by choisirCaisse() or by the
    // refill of the list does not start a load.
    connect(choixCaisse_, &QComboBox::activated, this, [this](int i) {
        const QVariant id = choixCaisse_->itemData(i);
        choisirCaisse(id.isValid() ? std::optional<qint64>(id.toLongLong()) : std::nullopt);
    });
    flux->addWidget(choixCaisse_);
    auto* actualiser = new QPushButton(QStringLiteral("Actualiser"), barre);
    actualiser->setObjectName(QStringLiteral("actualiserArrets"));
    actualiser->setProperty("variante", "rempli");
    actualiser->setIcon(icones::icone(icones::actualiser, RoleCouleur::surAccent));
    connect(actualiser, &QPushButton::clicked, this, [this] { _charger(); });
    flux->addWidget(actualiser);
    imprimerListe_ = new QPushButton(QStringLiteral("Imprimer liste"), barre);
    imprimerListe_->setObjectName(QStringLiteral("imprimerListe"));
    imprimerListe_->setProperty("variante", "contour");
    // The colour is given as a function, so that it is read from the theme when the icon is drawn
    // rather than fixed here.
    imprimerListe_->setIcon(icones::icone(icones::imprimante, [] { return AppTheme::courant().texte; }));
    connect(imprimerListe_, &QPushButton::clicked, this, [this] { _imprimerListe(); });
    flux->addWidget(imprimerListe_);
    return barre;
}

// The table's heading, shown in the table layout only.
QWidget* HistoriqueArretsScreen::construireEntete() {
    entete_ = new QFrame(contenu_);
    entete_->setObjectName(QStringLiteral("enteteArrets"));
    auto* eh = new QHBoxLayout(entete_);
    eh->setContentsMargins(12, 8, 12, 8);
    QList<QWidget*> titres;
    const QStringList libelles{"Date arret", "Net Systeme", "Mt Caisse", "Ecart", "Especes",
                               "Mobile",     "Carte",       "Agent",     "Caisse"};
    for (qsizetype i = 0; i < libelles.size(); ++i)
        titres << historiquearrets::cellule(libelles.at(i), entete_,
                                            i == 0   ? Qt::AlignLeft
                                            : i >= 7 ? Qt::AlignCenter
                                                     : Qt::AlignRight,
                                            12, 700);
    // Holds the place of the rows' chevron, with the same width of 20, or the headings would drift
    // to the right of their columns.
    auto* vide = new QWidget(entete_);
    vide->setFixedWidth(20);
    historiquearrets::rangee(eh, titres, vide);
    return entete_;
}

// The closings, with the waiting mark and the empty sentence above them.
QWidget* HistoriqueArretsScreen::construireListe() {
    auto* zone = miseenpage::zoneDefilante(nullptr, contenu_, Qt::ScrollBarAsNeeded);
    zone->setObjectName(QStringLiteral("zoneArrets"));
    listeWidget_ = new QWidget();
    auto* lv = new QVBoxLayout(listeWidget_);
    lv->setContentsMargins(0, 0, 0, 0);
    lv->setSpacing(0);
    indicateur_ = new Indicateur(32, {}, listeWidget_);
    lv->addWidget(indicateur_, 0, Qt::AlignHCenter);
    // Its action is a new load, so a failed read can be tried again from the message.
    echec_ =
        new listeperiode::EchecLecture(listeWidget_, QStringLiteral("les arrêts de caisse"), [this] { _charger(); });
    lv->addWidget(echec_, 0, Qt::AlignTop);
    vide_ = new QLabel(QStringLiteral("Aucun arret sur cette periode"), listeWidget_);
    vide_->setObjectName(QStringLiteral("aucunArret"));
    vide_->setAlignment(Qt::AlignCenter);
    vide_->setProperty("role", "secondaire");
    vide_->setMinimumHeight(120);
    lv->addWidget(vide_);
    // The rows have a layout of their own, so that afficher() can empty it without touching the
    // waiting mark, the failure message and the empty sentence above.
    lignes_ = new QVBoxLayout();
    lignes_->setSpacing(4);
    lv->addLayout(lignes_);
    // Pushes a short list to the top instead of spreading its rows over the height.
    lv->addStretch(1);
    zone->setWidget(listeWidget_);
    return zone;
}

void HistoriqueArretsScreen::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // From 700 pixels the filters stand in one row: the search field takes what the others leave.
    const int largeurBarre = e->size().width() - 32;
    int autres = 0;
    for (int i = 0; i < barre_->layout()->count(); ++i) {
        QLayoutItem* it = barre_->layout()->itemAt(i);
        // The search field is left out because it is the one being sized; the 10 is the gap
        // between two filters.
        if (it->widget() != recherche_) autres += it->sizeHint().width() + 10;
    }
    // With 968 pixels for the bar and 700 taken by the others, the field gets 264. It stays
    // between 120 and 300, and goes back to 230 once the filters wrap.
    recherche_->setFixedWidth(largeurBarre >= 700 ? std::clamp(largeurBarre - autres - 4, 120, 300) : 230);
    const bool tableau = largeurBarre >= historiquearrets::kSeuilTableau;
    // The rows are rebuilt only when the width crosses the threshold, not at each step of a
    // resize.
    if (tableau != tableau_) {
        tableau_ = tableau;
        afficher();
    }
}

void HistoriqueArretsScreen::afficherDates() { barrePeriode_->definirPeriode(du_, au_); }

void HistoriqueArretsScreen::definirDu(const QDate& d) {
    du_ = d;
    afficherDates();
}

void HistoriqueArretsScreen::definirAu(const QDate& d) {
    au_ = d;
    afficherDates();
}

// Sets the filter and the box together, then loads. The code can call it as well as the box: an id
// the box does not hold leaves the box as it is, and the filter still applies to the load.
void HistoriqueArretsScreen::choisirCaisse(std::optional<qint64> caisseId) {
    caisse_ = caisseId;
    const int i = caisseId ? choixCaisse_->findData(QVariant::fromValue(*caisseId)) : 0;
    if (i >= 0) choixCaisse_->setCurrentIndex(i);
    _charger();
}

void HistoriqueArretsScreen::_chargerCaisses() {
    // One read at a time: loads that follow each other quickly do not each ask for the registers.
    if (!db_ || lectureCaisses_) return;
    lectureCaisses_ = true;
    DatabaseService* db = db_;
    tache::lancer(
        this, [db] { return ParametresLecture(*db).getCaisses(false); },
        [this](tache::Issue<QList<Caisse>> r) {
            lectureCaisses_ = false;
            // A failed read keeps the registers offered; the next read of the closings asks again.
            if (!r.ok()) return;
            // From here on the loads no longer ask for the registers.
            caissesLues_ = true;
            caisses_ = *r;
            // Clearing the box loses the current choice, so its value is taken first and looked up
            // again in the new list.
            const QVariant choisi = choixCaisse_->currentData();
            choixCaisse_->blockSignals(true);
            choixCaisse_->clear();
            choixCaisse_->addItem(QStringLiteral("Toutes les caisses"), QVariant());
            for (const Caisse& c : caisses_) choixCaisse_->addItem(c.nom, c.id);
            // findData gives -1 for a value no longer offered, which becomes 0, the entry for all
            // registers.
            choixCaisse_->setCurrentIndex(std::max(0, choixCaisse_->findData(choisi)));
            choixCaisse_->blockSignals(false);
        });
}

// Starting a running timer begins its delay again, so a name typed quickly gives one read,
// kDelaiRechercheMs after the last letter, instead of one per letter.
void HistoriqueArretsScreen::_onAgentChanged(const QString&) { minuterie_->start(); }

bool HistoriqueArretsScreen::rechercheEnAttente() const { return minuterie_->isActive(); }

// Starts a read with the filters as they stand and shows the waiting mark. lances_ goes up at the
// start and termines_ at the end, whether the read succeeds, fails or is skipped for want of a
// service.
void HistoriqueArretsScreen::_charger() {
    if (!caissesLues_) _chargerCaisses();
    chargement_ = true;
    ++lances_;
    // Shown before the read so that the waiting mark replaces the rows at once.
    afficher();
    // Copied now: the user may change the dates while the worker reads, and the result must be
    // stored with the period it was asked for.
    const QDate du = du_, au = au_;
    auto fini = [this, du, au](const QList<ArretHistorique>& l) {
        // Each load stores its result when it completes: the last one to complete is shown, with
        // the period it was asked for.
        arrets_ = l;
        duCharge_ = du;
        auCharge_ = au;
        chargement_ = false;
        ++termines_;
        afficher();
    };
    if (!_service) {
        fini({});
        return;
    }
    // The worker gets its own copy of the service and of the filters, and so does not touch the
    // screen's members from another thread.
    CaisseService s = *_service;
    tache::lancer(
        this,
        [s, recherche = recherche_->text().trimmed(), caisse = caisse_, du, au]() mutable {
            return s.getHistorique(recherche, caisse, du, au);
        },
        [this, fini](tache::Issue<QList<ArretHistorique>> r) {
            // A failed read keeps the closings shown and says so.
            if (echec_->lu(r)) return fini(*r);
            chargement_ = false;
            ++termines_;
            afficher();
        });
}

// Brings the whole screen in line with the fields: period, print button, rows, marks and footer.
// It rebuilds the rows from nothing each time, so it can be called after any change without
// knowing what changed.
void HistoriqueArretsScreen::afficher() {
    afficherDates();
    // Printing an empty list has no meaning; _imprimerListe() checks it again for calls that do
    // not come from the button.
    imprimerListe_->setEnabled(!arrets_.isEmpty());
    while (QLayoutItem* it = lignes_->takeAt(0)) {
        if (QWidget* w = it->widget()) {
            w->hide();
            w->setParent(nullptr);  // gone from the screen's children at once, deleted on the next turn
            w->deleteLater();
        }
        // takeAt hands the item over to the caller, and the item does not own its widget: both
        // have to be released.
        delete it;
    }
    indicateur_->setVisible(chargement_);
    // Not shown after a failed read: an empty list would then wrongly say that the period has no
    // closing.
    vide_->setVisible(!chargement_ && arrets_.isEmpty() && !echec_->enEchec());
    entete_->setVisible(tableau_);
    // Table rows touch, so that their alternate shading reads as one block; cards are set apart.
    lignes_->setSpacing(tableau_ ? 0 : 8);
    // While a load runs the rows are left out, though arrets_ still holds the previous list and
    // the footer still adds it up.
    if (!chargement_) {
        int rang = 0;
        for (const ArretHistorique& a : arrets_) lignes_->addWidget(tableau_ ? ligneTableau(a, rang++) : carte(a));
    }
    _construirePied();
}

// One closing as a table row. The cells must follow the order of the headings, because rangee()
// gives them their widths by position.
QWidget* HistoriqueArretsScreen::ligneTableau(const ArretHistorique& a, int rang) {
    auto* f = new historiquearrets::LigneArretTapable([this, a] { _ouvrirDetail(a); }, listeWidget_);
    f->setObjectName(QStringLiteral("ligneArret"));
    // The style sheet shades the rows that carry this property: ranks 1, 3, 5 and so on, counted
    // from 0.
    if (rang % 2) f->setProperty("rangImpair", true);
    auto* h = new QHBoxLayout(f);
    h->setContentsMargins(12, 9, 12, 9);
    const Montant e = a.manqueSurplusGeneral();
    QList<QWidget*> cellules{historiquearrets::cellule(Formatters::dateHeure(a.createdAt), f, Qt::AlignLeft),
                             historiquearrets::cellule(Formatters::fcfa(a.netSystemeGlobal()), f, Qt::AlignRight, 0,
                                                       700, arretecran::Teinte::indigo),
                             historiquearrets::cellule(Formatters::fcfa(a.totalCompte()), f, Qt::AlignRight),
                             historiquearrets::cellule(arretecran::signe(Formatters::fcfa(e), e), f, Qt::AlignRight, 0,
                                                       700, arretecran::teinteEcart(e)),
                             historiquearrets::cellule(Formatters::fcfa(a.netEspeces()), f, Qt::AlignRight),
                             historiquearrets::cellule(Formatters::fcfa(a.netMobile()), f, Qt::AlignRight),
                             historiquearrets::cellule(Formatters::fcfa(a.netCarte()), f, Qt::AlignRight),
                             new arretecran::EtiquetteCoupee(historiquearrets::agentDe(a), f),
                             new arretecran::EtiquetteCoupee(historiquearrets::caisseDe(a), f)};
    // Agent and register are built as cut labels, not by cellule(), so the size policy and the
    // alignment are set here. The cast holds because both entries are labels.
    for (int i : {7, 8}) {
        auto* l = static_cast<QLabel*>(cellules.at(i));
        l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        l->setAlignment(Qt::AlignCenter);
    }
    cellules.at(3)->setObjectName(QStringLiteral("ecartArret"));
    auto* chevron = new QLabel(f);
    chevron->setFixedWidth(20);
    icones::poser(chevron, icones::chevronDroit, RoleCouleur::texteSecondaire, 18);
    historiquearrets::rangee(h, cellules, chevron);
    return f;
}

// The same closing for a narrow screen: the date on top, six small amounts side by side, then the
// agent and the register on one cut line. The amounts are written without the currency to fit six
// across.
QWidget* HistoriqueArretsScreen::carte(const ArretHistorique& a) {
    auto* f = new historiquearrets::LigneArretTapable([this, a] { _ouvrirDetail(a); }, listeWidget_);
    f->setObjectName(QStringLiteral("carteArret"));
    auto* v = new QVBoxLayout(f);
    v->setContentsMargins(14, 10, 10, 10);
    v->setSpacing(6);
    auto* haut = new QHBoxLayout();
    auto* date = new QLabel(Formatters::dateHeure(a.createdAt), f);
    apparence::texte(date, 14, 700);
    auto* chevron = new QLabel(f);
    icones::poser(chevron, icones::chevronDroit, RoleCouleur::texteSecondaire, 18);
    haut->addWidget(date, 1);
    haut->addWidget(chevron);
    v->addLayout(haut);
    auto* grille = new QHBoxLayout();
    grille->setSpacing(10);
    const Montant e = a.manqueSurplusGeneral();
    const QList<std::tuple<QString, QString, std::optional<arretecran::Teinte>>> paires{
        {QStringLiteral("Net Systeme"), Formatters::nombre(a.netSystemeGlobal()), arretecran::Teinte::indigo},
        {QStringLiteral("Mt Caisse"), Formatters::nombre(a.totalCompte()), std::nullopt},
        {QStringLiteral("Ecart"), arretecran::signe(Formatters::nombre(e), e), arretecran::teinteEcart(e)},
        {QStringLiteral("Especes"), Formatters::nombre(a.netEspeces()), std::nullopt},
        {QStringLiteral("Mobile"), Formatters::nombre(a.netMobile()), std::nullopt},
        {QStringLiteral("Carte"), Formatters::nombre(a.netCarte()), std::nullopt}};
    for (const auto& [libelle, valeur, teinte] : paires) {
        auto* p = new QVBoxLayout();
        p->setSpacing(0);
        auto* l = historiquearrets::cellule(libelle, f, Qt::AlignLeft, 10);
        l->setProperty("role", "secondaire");
        auto* val = historiquearrets::cellule(valeur, f, Qt::AlignLeft, 12, 700, teinte);
        // The same object name as in the table, so the difference can be found in either layout.
        if (libelle == u"Ecart") val->setObjectName(QStringLiteral("ecartArret"));
        p->addWidget(l);
        p->addWidget(val);
        grille->addLayout(p, 1);
    }
    v->addLayout(grille);
    auto* bas = new arretecran::EtiquetteCoupee(
        historiquearrets::agentDe(a) + QStringLiteral(" · ") + historiquearrets::caisseDe(a), f);
    bas->setProperty("role", "secondaire");
    apparence::texte(bas, 12);
    v->addWidget(bas);
    return f;
}

// Builds the footer again from the loaded closings: in the table layout the totals stand under
// their columns, otherwise they follow each other and wrap.
void HistoriqueArretsScreen::_construirePied() {
    while (QLayoutItem* it = piedDisposition_->takeAt(0)) {
        if (QWidget* w = it->widget()) {
            w->hide();
            w->setParent(nullptr);  // gone from the screen's children at once, deleted on the next turn
            w->deleteLater();
        }
        // Deleting a layout does not delete the widgets placed in it, which belong to their parent
        // widget; they are taken out first or they would stay on the footer.
        if (QLayout* l = it->layout()) {
            while (QLayoutItem* sous = l->takeAt(0)) {
                if (QWidget* w = sous->widget()) {
                    w->hide();
                    w->setParent(nullptr);
                    w->deleteLater();
                }
                delete sous;
            }
        }
        delete it;
    }
    const historiquearrets::Totaux s = historiquearrets::totaux(arrets_);
    constexpr int gras = 700;
    const QString compte = QStringLiteral("%1 arret(s)").arg(arrets_.size());
    auto* ligne = new QWidget(pied_);
    ligne->setObjectName(QStringLiteral("totauxArrets"));
    if (tableau_) {
        auto* h = new QHBoxLayout(ligne);
        h->setContentsMargins(0, 0, 0, 0);
        auto* n = historiquearrets::cellule(compte, ligne, Qt::AlignLeft, 0, gras);
        n->setObjectName(QStringLiteral("nombreArrets"));
        // Built like a row, with the count in the place of the date and two empty cells under
        // agent and register, so that each total falls under its column.
        QList<QWidget*> cellules{n,
                                 historiquearrets::cellule(Formatters::fcfa(s.net), ligne, Qt::AlignRight, 0, 700,
                                                           arretecran::Teinte::indigo),
                                 historiquearrets::cellule(Formatters::fcfa(s.compte), ligne, Qt::AlignRight, 0, gras),
                                 historiquearrets::cellule(arretecran::signe(Formatters::fcfa(s.ecart), s.ecart), ligne,
                                                           Qt::AlignRight, 0, 700, arretecran::teinteEcart(s.ecart)),
                                 historiquearrets::cellule(Formatters::fcfa(s.especes), ligne, Qt::AlignRight, 0, gras),
                                 historiquearrets::cellule(Formatters::fcfa(s.mobile), ligne, Qt::AlignRight, 0, gras),
                                 historiquearrets::cellule(Formatters::fcfa(s.carte), ligne, Qt::AlignRight, 0, gras),
                                 historiquearrets::cellule(QString(), ligne, Qt::AlignCenter),
                                 historiquearrets::cellule(QString(), ligne, Qt::AlignCenter)};
        cellules.at(3)->setObjectName(QStringLiteral("ecartTotal"));
        auto* fin = new QWidget(ligne);
        fin->setFixedWidth(20);
        historiquearrets::rangee(h, cellules, fin);
    } else {
        auto* flux = new FluxCentre(ligne, 14, 4);
        auto* n = new QLabel(compte, ligne);
        n->setObjectName(QStringLiteral("nombreArrets"));
        apparence::texte(n, 0, 700);
        flux->addWidget(n);
        // These colours are written into the text itself, so they are those of the theme in force
        // when the footer is built.
        const QList<std::tuple<QString, QString, QColor>> items{
            {QStringLiteral("Net"), Formatters::fcfa(s.net), arretecran::teinte(arretecran::Teinte::indigo)},
            {QStringLiteral("Caisse"), Formatters::fcfa(s.compte), AppTheme::courant().texte},
            {QStringLiteral("Ecart"), arretecran::signe(Formatters::fcfa(s.ecart), s.ecart),
             arretecran::couleurEcart(s.ecart)},
            {QStringLiteral("Especes"), Formatters::fcfa(s.especes), AppTheme::courant().texte},
            {QStringLiteral("Mobile"), Formatters::fcfa(s.mobile), AppTheme::courant().texte},
            {QStringLiteral("Carte"), Formatters::fcfa(s.carte), AppTheme::courant().texte}};
        for (const auto& [libelle, valeur, couleur] : items) {
            // The label is read as rich text for the bold amount, hence the escaping of the name
            // and the value.
            auto* l = new QLabel(
                libelle.toHtmlEscaped() +
                    QStringLiteral(" : <b style=\"color:%1\">%2</b>").arg(couleur.name(), valeur.toHtmlEscaped()),
                ligne);
            if (libelle == u"Ecart") l->setObjectName(QStringLiteral("ecartTotal"));
            flux->addWidget(l);
        }
    }
    piedDisposition_->addWidget(ligne);
}

// Works out the rights at the moment of opening and hands them to the dialog, which calls back
// here to print or cancel. With no session there is no user and an empty role.
void HistoriqueArretsScreen::_ouvrirDetail(const ArretHistorique& a) {
    const std::optional<qint64> userId = session_ ? session_->userId() : std::nullopt;
    const QString role = session_ ? session_->role() : QString();
    // The dialog's callbacks may run after this screen has gone; the guarded pointer is then null
    // and they do nothing.
    QPointer<HistoriqueArretsScreen> g(this);
    auto* d = new DialogDetailArret(
        this, a, _estDernierActif(a), peutAnnuler(a, userId, role),
        [g, a] {
            if (g) g->_imprimerArretHistorique(a);
        },
        [g, a] {
            if (g) g->_confirmerAnnulation(a);
        });
    d->ouvrir();
}

// Asks first, then cancels on a worker and reloads, so that the list and the "last active" answer
// follow the new state.
void HistoriqueArretsScreen::_confirmerAnnulation(const ArretHistorique& a) {
    Confirmation c{QStringLiteral("Annuler cet arrêt ?"),
                   QStringLiteral("L'arrêt N°%1 du %2 sera annulé et n'apparaîtra plus dans l'historique. Vous pourrez "
                                  "alors refaire correctement l'arrêt de caisse.")
                       .arg(a.id)
                       .arg(Formatters::dateHeure(a.createdAt)),
                   QStringLiteral("Oui, annuler"), QStringLiteral("Non")};
    QPointer<HistoriqueArretsScreen> g(this);
    confirmer(this, c, [g, id = a.id](bool oui) {
        // Checked when the answer comes, not when the question is asked: the screen may have gone
        // meanwhile, and cancelling needs both a service and a session.
        if (!oui || !g || !g->_service || !g->session_) return;
        CaisseService s = *g->_service;
        tache::lancer(
            g, [s, id]() mutable { return s.annulerArret(id); },
            [g](tache::Issue<ResultatCaisse> r) {
                // A text here means that the closing was not cancelled: it is shown and the list
                // is left as it was.
                if (const auto echec = tache::echecResultat(r, QStringLiteral("L'arrêt n'a pas pu être annulé.")))
                    return (void)BarreMessage::erreur(g, *echec);
                BarreMessage::afficher(g, QStringLiteral("Arrêt annulé."), BarreMessage::Genre::succes, 4000);
                g->_charger();
            });
    });
}

// Prints one closing in three steps: the choice, a read of the shop and printer settings on a
// worker, then the branch chosen. The settings are read for each print, so a change made in
// between is taken into account.
void HistoriqueArretsScreen::_imprimerArretHistorique(const ArretHistorique& a) {
    historiquearrets::choixImpressionArret(
        this, QStringLiteral("impressionArret"), QStringLiteral("Impression arrêt"),
        QStringLiteral("Arrêt du ") + Formatters::dateHeure(a.createdAt),
        {{QStringLiteral("Facture A4/A5"), QStringLiteral("a4a5")},
         {QStringLiteral("Aperçu"), QStringLiteral("apercu")},
         {QStringLiteral("Imprimer"), QStringLiteral("imprimer")}},
        [this, a](const QString& choix) {
            // Taken as plain pointers so that the worker does not reach into the screen.
            DatabaseService* db = db_;
            ImprimanteTicket* imprimante = &imprimante_;
            tache::lancer(
                this,
                [db, imprimante] {
                    return std::make_pair(db ? ParametresLecture(*db).getConfig() : ConfigCave{}, imprimante->config());
                },
                [this, a, choix](tache::Issue<std::pair<ConfigCave, TicketPrinterConfig>> r) {
                    // If the settings cannot be read, printing goes on with default ones rather
                    // than stopping.
                    const ConfigCave config = r.ok() ? r->first : ConfigCave{};
                    const TicketPrinterConfig tp = r.ok() ? r->second : TicketPrinterConfig{};
                    // The document has its own question, preview or print, and reuses the shop
                    // settings just read.
                    if (choix == QLatin1String("a4a5")) return _imprimerArretHistoriqueA4A5(a, config);
                    const QString libelle = a.caisseNom.isEmpty() ? QStringLiteral("Caisse") : a.caisseNom;
                    const ArretCaisseTicketData data = arret_caisse_document::arretCaisseTicketDataFromHistorique(a);
                    if (choix == QLatin1String("apercu")) {
                        arret_caisse_ticket_pdf::apercuArretCaisseTicket(
                            this, data, config, tp.formatPapier, tp.piedTicket, tp.pdfMargeHautMm, tp.pdfMargeMm);
                        return;
                    }
                    const DocumentTicket ticket(data, config);
                    // With a database and a session, the print may be handed to the relay, which
                    // needs the kind of document, the closing's id, a label and an amount to
                    // describe the job.
                    if (db_ && session_) {
                        imprimerOuRelayer(this, *db_, *session_, imprimante_,
                                          {QStringLiteral("arret_caisse_ticket"), a.id, libelle, a.netSystemeGlobal()},
                                          ticket);
                        return;
                    }
                    // Without them there is nothing to relay through, so the ticket goes straight
                    // to the printer, on a worker to keep the screen responsive.
                    tache::lancer(
                        this,
                        [data, config, imprimante = &imprimante_] {
                            return TicketPrinterService::imprimerArretCaisse(*imprimante, data, config);
                        },
                        [this](tache::Issue<ResultatImpression> r) {
                            // Two kinds of failure: the task itself failed, or it ran and its
                            // result holds an error text. An empty result means success and shows
                            // nothing.
                            if (!r.ok())
                                BarreMessage::echec(this, r, QStringLiteral("Impression impossible."));
                            else if (*r)
                                BarreMessage::erreur(this, **r);
                        });
                });
        });
}

void HistoriqueArretsScreen::_imprimerArretHistoriqueA4A5(const ArretHistorique& a, const ConfigCave& config) {
    historiquearrets::choixImpressionArret(
        this, QStringLiteral("impressionArretA4A5"), QStringLiteral("Facture A4/A5"), QString(),
        {{QStringLiteral("Aperçu"), QStringLiteral("apercu")},
         {QStringLiteral("Imprimer"), QStringLiteral("imprimer")}},
        [this, a, config](const QString& choix) {
            const bool a4 = arret_caisse_document::arretDocumentEnA4(config);
            const QString nom = historiquearrets::nomFichierArret(a.createdAt);
            // One recipe for both choices. It holds copies of all it needs, the print time
            // included, so it can run on a worker and does not depend on the screen.
            auto construire = [a, config, a4, imprimeLe = horloge_.maintenant()] {
                return arret_caisse_document::buildArretCaissePdf(a, config, loadPdfFont({.bold = true}), loadPdfFont(),
                                                                  a4, imprimeLe);
            };
            if (choix == QLatin1String("apercu")) {
                ouvrirApercuPdf(
                    this, construire, nom + QStringLiteral(".pdf"),
                    QStringLiteral("Aperçu — Arrêt #%1 du %2").arg(a.id).arg(Formatters::date(a.createdAt.date())),
                    historiquearrets::optionsApercuArret(a4 ? 700 : 560, 720, nom));
                return;
            }
            // The printer settings are read here only for the print choice, since the preview
            // never goes to the relay.
            tache::lancer(
                this, [imprimante = &imprimante_] { return imprimante->config(); },
                [this, a, construire, nom](tache::Issue<TicketPrinterConfig> r) {
                    const TicketPrinterConfig tp = r.ok() ? *r : TicketPrinterConfig{};
                    const QString libelle = a.caisseNom.isEmpty() ? QStringLiteral("Caisse") : a.caisseNom;
                    // When this kind of document is relayed, only the job is queued and no PDF is
                    // built here.
                    if (ApresPaiementService::relaie(tp, QStringLiteral("arret_caisse_pdf")) && db_ && session_) {
                        enfilerImpressionRelais(this, *db_, *session_, libelle, a.id,
                                                QStringLiteral("arret_caisse_pdf"), a.netSystemeGlobal());
                        return;
                    }
                    // The PDF is built on a worker, then the print dialog opens back on the
                    // screen's thread.
                    tache::lancer(this, construire, [this, nom](tache::Issue<QByteArray> pdf) {
                        if (!pdf.ok())
                            return void(
                                BarreMessage::echec(this, pdf, QStringLiteral("Le PDF n'a pas pu être généré.")));
                        imprimerPdfAvecDialogue(this, *pdf, nom);
                    });
                });
        });
}

// The list as PDF bytes, built at once in the calling thread from the closings shown and the
// period they were loaded for. _imprimerListe() uses the same builder but works on copies, on its
// own copy of the period.
QByteArray HistoriqueArretsScreen::listePdf(const ConfigCave& config) const {
    const bool a4 = arret_caisse_document::arretDocumentEnA4(config);
    const pdf::FormatPage format = a4 ? pdf::FormatPage::a4(pdf::Orientation::Portrait, pdf::FormatPage::mm(20))
                                      : pdf::FormatPage::a5(pdf::Orientation::Portrait, pdf::FormatPage::mm(20));
    return historiquearrets::_construireListePdf(config, loadPdfFont({.bold = true}), loadPdfFont(), format, a4,
                                                 arrets_, duCharge_, auCharge_, horloge_.maintenant());
}

// Prints or previews the loaded list. The question, the settings and the document follow one
// another, and the copies taken here are passed along, so a reload in between cannot change what
// was announced in the question.
void HistoriqueArretsScreen::_imprimerListe() {
    if (arrets_.isEmpty()) return;
    // The list printed is the one loaded, with the period it was loaded for.
    const QList<ArretHistorique> liste = arrets_;
    const QDate du = duCharge_, au = auCharge_;
    historiquearrets::choixImpressionArret(
        this, QStringLiteral("impressionListeArrets"), QStringLiteral("Impression"),
        QStringLiteral("%1 arrêt(s) — %2 → %3").arg(liste.size()).arg(Formatters::date(du), Formatters::date(au)),
        {{QStringLiteral("Aperçu"), QStringLiteral("apercu")},
         {QStringLiteral("Imprimer"), QStringLiteral("imprimer")}},
        [this, liste, du, au](const QString& choix) {
            DatabaseService* db = db_;
            tache::lancer(
                this, [db] { return db ? ParametresLecture(*db).getConfig() : ConfigCave{}; },
                [this, liste, du, au, choix](tache::Issue<ConfigCave> r) {
                    const ConfigCave config = r.ok() ? *r : ConfigCave{};
                    const bool a4 = arret_caisse_document::arretDocumentEnA4(config);
                    const pdf::FormatPage format =
                        a4 ? pdf::FormatPage::a4(pdf::Orientation::Portrait, pdf::FormatPage::mm(20))
                           : pdf::FormatPage::a5(pdf::Orientation::Portrait, pdf::FormatPage::mm(20));
                    const QString nom = historiquearrets::nomFichierListe(du, au);
                    // The page format is a parameter because direct printing calls the recipe with
                    // a format, while the preview fixes it to the one chosen above. The text sizes
                    // do not follow it: they stay tied to a4, from the shop settings.
                    auto construire = [config, a4, liste, du, au,
                                       imprimeLe = horloge_.maintenant()](const pdf::FormatPage& f) {
                        return historiquearrets::_construireListePdf(config, loadPdfFont({.bold = true}), loadPdfFont(),
                                                                     f, a4, liste, du, au, imprimeLe);
                    };
                    if (choix == QLatin1String("imprimer")) {
                        // The result of the print can come after the screen has been closed; the
                        // message is then dropped.
                        QPointer<HistoriqueArretsScreen> g(this);
                        imprimerDirect(this, nom, construire, {.format = format},
                                       [g](const ResultatImpressionDirecte& res) {
                                           if (g && !res.erreur.isEmpty()) BarreMessage::erreur(g, res.erreur);
                                       });
                        return;
                    }
                    ouvrirApercuPdf(
                        this, [construire, format] { return construire(format); }, nom + QStringLiteral(".pdf"),
                        QStringLiteral("Aperçu — Historique Caisse"),
                        historiquearrets::optionsApercuArret(960, 720, nom));
                });
        });
}
