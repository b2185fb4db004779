/*
 * Shows the balance of each product in a table, filtered by a day concerned and a closing date,
 * and prints it as a page document or a roll ticket. Opening first reads the stored reference,
 * which may set both filters. _charger then reads the lines, reconstruireTable turns them into
 * model rows and column widths, and afficher derives texts, buttons and the visible page from the
 * state. The screen, the document and the ticket each have their own set of hidden columns, but
 * share lignes_ and the filters.
 */
#include "screens/caisse/bilan_produits_screen.h"

#include "core/theme/app_theme.h"
#include "core/utils/police_pdf.h"
#include "core/widgets/choix_impression.h"
#include "core/widgets/apercu_pdf.h"
#include "core/widgets/barre_message.h"
#include "core/widgets/dialogue_superpose.h"
#include "core/widgets/icones.h"
#include "core/widgets/imprimer_direct.h"
#include "core/widgets/indicateur.h"
#include "core/widgets/largeur_dialogue.h"
#include "core/widgets/tache.h"
#include "screens/caisse/bilan_produits_pdf.h"
#include "screens/caisse/colonnes_bilan.h"
#include "screens/shared/widgets/barre_titre.h"
#include "screens/shared/widgets/cadre_liste_periode.h"
#include "screens/shared/widgets/champ_date.h"
#include "screens/shared/widgets/mise_en_page.h"
#include "services/commun/database_service.h"
#include "services/parametres/parametres_service.h"
#include "services/impression/imprimante_ticket.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace bilanproduits;

// ---------------------------------------------------------------- the model

void BilanProduitsModel::definir(const QList<RapportStockLigne>& lignes, const QList<ColonneBilan>& colonnes) {
    // A row holds either a product line or, for the total, only ready-made texts; data() tells
    // them apart by whether the line is there. With 3 lines the model gets 4 rows, and with none
    // it gets none, as an empty balance has no total.
    QList<RangBilan> rangs;
    rangs.reserve(lignes.size() + 1);
    for (const RapportStockLigne& l : lignes) rangs.push_back({l, {}});
    if (!lignes.isEmpty()) {
        RangBilan total;
        total.totaux << QStringLiteral("TOTAL");
        // Starts at 1 because "TOTAL" already fills column 0. One text is added per remaining
        // column, so the position in totaux equals the column number that data() looks up.
        for (qsizetype i = 1; i < colonnes.size(); ++i)
            total.totaux << _totalMontantTexte(colonnes.at(i).entete, colonnes.at(i).rubrique, lignes);
        rangs.push_back(std::move(total));
    }
    // The columns are assigned in the callback given to remplacer, not before it, so that rows and
    // columns change within the same call. The total texts are laid out for the new columns and
    // would not match the old ones.
    remplacer(std::move(rangs), std::nullopt, [&] { colonnes_ = colonnes; });
}

// A table has no child rows, so a valid parent counts zero columns.
int BilanProduitsModel::columnCount(const QModelIndex& p) const { return p.isValid() ? 0 : int(colonnes_.size()); }

const QList<ColonneBilan>& BilanProduitsModel::colonnes() const { return colonnes_; }

QVariant BilanProduitsModel::data(const QModelIndex& index, int role) const {
    const RangBilan* r = ligne(index);
    if (!r) return {};
    // The total row is the one without a product line, so *r->ligne may be read only when this is
    // false.
    const bool total = !r->ligne;
    switch (role) {
        case Qt::DisplayRole:
            // value() gives an empty text for a column beyond the list, whereas at() on the
            // product rows requires a column that exists.
            if (total) return r->totaux.value(index.column());
            return colonnes_.at(index.column()).cellule(*r->ligne);
        case Qt::TextAlignmentRole:
            return index.column() == 0 ? int(Qt::AlignLeft | Qt::AlignVCenter) : int(Qt::AlignCenter);
        case Qt::FontRole:
            if (total) {
                // Only the weight is set here; the view's delegate completes the rest of the font
                // from its own.
                QFont f;
                f.setBold(true);
                return f;
            }
            return {};
        case Qt::BackgroundRole:
            if (total) return AppTheme::courant().bordure;
            return {};
        default:
            return {};
    }
}

// ---------------------------------------------------------------- the heading

namespace {

// The two heading rows above the table, drawn at the table's horizontal offset: a group row where
// consecutive columns of one group share a cell, the headings of grouped columns under it, and
// ungrouped headings across both rows.
class EnteteBilan : public QWidget {
public:
    EnteteBilan(QTableView* table, BilanProduitsModel* modele, QWidget* parent)
        : QWidget(parent), table_(table), modele_(modele) {
        // 88 is the group row of 40 plus the heading row of 48; paintEvent uses the same figures,
        // so they change together.
        setFixedHeight(88);
        // The heading is a separate widget that the table does not scroll, so it repaints itself
        // at each move of the bar. qOverload<> picks the update() without arguments among its
        // overloads.
        connect(table_->horizontalScrollBar(), &QScrollBar::valueChanged, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemeTolvane& t = AppTheme::courant();
        QPainter p(this);
        p.fillRect(rect(), t.fondCarte);
        const auto& cols = modele_->colonnes();
        // The table's cells begin inside its frame, hence the frame width taken off the scroll
        // value. Scrolled by 150 with a frame of 1, decalage is 149 and the first cell is drawn
        // from x = -149. This needs the bar to count pixels, which construire sets with
        // ScrollPerPixel.
        const int decalage = table_->horizontalScrollBar()->value() - table_->frameWidth();
        QFont gras = font();
        gras.setBold(true);
        p.setFont(gras);
        auto cadre = [&](const QRect& r, const QString& texte, bool groupe) {
            p.fillRect(r, groupe ? t.primaire : t.surface);
            p.setPen(t.bordure);
            // drawRect with a one-pixel pen covers one pixel more than the rectangle's width and
            // height, so the border is pulled in by 1 to stay inside the cell.
            p.drawRect(r.adjusted(0, 0, -1, -1));
            p.setPen(t.couleur(groupe ? RoleCouleur::surAccent : RoleCouleur::texte));
            p.drawText(r.adjusted(4, 2, -4, -2), Qt::AlignCenter | Qt::TextWordWrap, texte);
        };
        int x = -decalage;
        // The loop has no step of its own: the ungrouped branch moves i by one, and the grouped
        // one moves it past the whole run.
        for (int i = 0; i < cols.size();) {
            const QString rubrique = cols.at(i).rubrique;
            if (rubrique.isEmpty()) {
                const int w = table_->columnWidth(i);
                cadre(QRect(x, 0, w, 88), cols.at(i).entete, false);
                x += w;
                ++i;
                continue;
            }
            int j = i, largeur = 0, xs = x;
            // Gathers neighbouring columns with the same group, at least column i itself. Widths
            // of 100 and 120 under one group give two headings at height 40 and one group cell 220
            // wide above them. A group whose columns are not adjacent would get a cell for each
            // run, so the order of the columns matters.
            for (; j < cols.size() && cols.at(j).rubrique == rubrique; ++j) {
                const int w = table_->columnWidth(j);
                cadre(QRect(xs, 40, w, 48), cols.at(j).entete, false);
                xs += w;
                largeur += w;
            }
            // Drawn after its columns because its width is known only once they have been added
            // up; x has stayed at the start of the run while xs moved.
            cadre(QRect(x, 0, largeur, 40), rubrique.toUpper(), true);
            x += largeur;
            i = j;
        }
    }

private:
    QTableView* table_;
    BilanProduitsModel* modele_;
};

// The parent owns the button; the caller still has to place it in a layout and connect its click.
QPushButton* boutonIcone(icones::Glyphe g, const QString& infobulle, const char* nom, QWidget* parent) {
    auto* b = new QPushButton(parent);
    b->setObjectName(QString::fromLatin1(nom));
    b->setProperty("variante", "contour");
    b->setIcon(icones::icone(g, [] { return AppTheme::courant().texte; }));
    b->setToolTip(infobulle);
    return b;
}

// "Annuler" gives nothing; every other button its value.
void choixBilan(QWidget* ecran, const QString& titre, const QString& texte,
                const QList<std::pair<QString, QString>>& boutons, std::function<void(const QString&)> suite) {
    choixImpression(ecran, QStringLiteral("choixImpressionBilan"), titre, texte, 420, boutons, std::move(suite));
}

void apercuBilan(QWidget* ecran, ConstructeurPdf construire, const QString& nom, const QString& titre, int largeur) {
    // The same name serves twice: bare as the print job's name, and with ".pdf" as the file name.
    // The width is the caller's, since a ticket needs far less than a page.
    OptionsApercuPdf o;
    o.largeurMax = largeur;
    o.hauteurMax = 720;
    o.fermerEnCliquantDehors = false;
    o.nomTravail = nom;
    ouvrirApercuPdf(ecran, std::move(construire), nom + QStringLiteral(".pdf"), titre, o);
}

}  // namespace

void bilanproduits::questionImpression(QWidget* ecran, int lignes, std::function<void(const QString&)> suite) {
    // suite receives "ticket", "apercu" or "imprimer". _imprimer answers the first with a second
    // question and passes the two others to lancerDocument, which compares these exact strings.
    choixBilan(ecran, QStringLiteral("Impression"), QStringLiteral("%1 produit(s)").arg(lignes),
               {{QStringLiteral("Format ticket"), QStringLiteral("ticket")},
                {QStringLiteral("Aperçu"), QStringLiteral("apercu")},
                {QStringLiteral("Imprimer"), QStringLiteral("imprimer")}},
               std::move(suite));
}

void bilanproduits::questionTicket(QWidget* ecran, int lignes, std::function<void(const QString&)> suite) {
    // The same question once the ticket has been chosen, so suite gets only "apercu" or
    // "imprimer", the values lancerTicket expects.
    choixBilan(ecran, QStringLiteral("Impression ticket"), QStringLiteral("%1 produit(s)").arg(lignes),
               {{QStringLiteral("Aperçu"), QStringLiteral("apercu")},
                {QStringLiteral("Imprimer"), QStringLiteral("imprimer")}},
               std::move(suite));
}

// ---------------------------------------------------------------- the screen

BilanProduitsScreen::BilanProduitsScreen(DatabaseService* db, ImprimanteTicket& imprimante, QWidget* parent,
                                         const Horloge& horloge)
    : QWidget(parent), db_(db), imprimante_(imprimante), horloge_(horloge), _masquesTicket(masquesTicketInitiaux()) {
    setObjectName(QStringLiteral("BilanProduitsScreen"));
    // Without a database _service stays empty, and the loading methods test it before use; the
    // screen then shows an empty balance.
    if (db_) _service.emplace(*db_);
    construire();
    // The first read waits for the event loop, after the constructor has returned. With this as
    // context, the call is dropped if the screen is destroyed before then. construire must come
    // first, since lireReference calls afficher, which writes to the widgets.
    QTimer::singleShot(0, this, [this] { lireReference(); });
}

// Opens on the latest stored balance, or the running one when there is none; a failed read of which
// says so, and « Réessayer » asks it again before reading the balance.
void BilanProduitsScreen::lireReference() {
    if (!_service) return _charger();
    chargement_ = true;
    afficher();
    // The reading function works on its own copy of the service and does not touch the screen;
    // only the second function, which receives the result, changes members.
    CaisseLecture s = *_service;
    tache::lancer(
        this, [s]() mutable { return s.getDerniereDateCorrection(); },
        [this](tache::Issue<std::optional<ReferenceBilan>> r) {
            // On failure the wait ends here and no balance is read. referenceLue_ stays false,
            // which is what sends the next retry back to this method. The attempt still counts in
            // chargements_, as a failed balance read does.
            if (!echec_->lu(r)) {
                chargement_ = false;
                ++chargements_;
                return afficher();
            }
            referenceLue_ = true;
            // This tests the optional inside the result, the failure having been dealt with above.
            // When it is empty, no reference is stored, the filters stay as they are and _charger
            // reads the running balance.
            if (*r) {
                _filtreDateArret = (*r)->dateArret;
                _filtreJourConcerne = (*r)->jourConcerne;
            }
            _charger();
        });
}

void BilanProduitsScreen::construire() {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(barreTitre(this, icones::tableau, QStringLiteral("Bilan produits")).barre);

    auto* outils = new QWidget(this);
    auto* h = new QHBoxLayout(outils);
    h->setContentsMargins(16, 8, 16, 8);
    h->setSpacing(8);
    // Builds a filter's button with its clearing button and stores both in the members passed by
    // reference. "chipDateArret" also gives the name "chipDateArretEffacer". The click handlers
    // copy jour, because the parameters of this lambda no longer exist when the user clicks.
    auto chip = [&](const char* nom, bool jour, QPushButton*& bouton, QPushButton*& effacer) {
        bouton = new QPushButton(outils);
        bouton->setObjectName(QString::fromLatin1(nom));
        bouton->setProperty("variante", "contour");
        bouton->setIcon(icones::icone(icones::horloge, [] { return AppTheme::courant().texte; }));
        connect(bouton, &QPushButton::clicked, this, [this, jour] { _choisirDate(jour); });
        effacer = new QPushButton(outils);
        effacer->setObjectName(QString::fromLatin1(nom) + QStringLiteral("Effacer"));
        effacer->setProperty("variante", "texte");
        effacer->setIcon(icones::icone(icones::fermer, [] { return AppTheme::courant().texteSecondaire; }));
        effacer->setToolTip(QStringLiteral("Effacer"));
        connect(effacer, &QPushButton::clicked, this, [this, jour] {
            if (jour)
                definirJourConcerne(std::nullopt);
            else
                definirDateArret(std::nullopt);
        });
        h->addWidget(bouton);
        h->addWidget(effacer);
    };
    chip("chipJourConcerne", true, chipJour_, effacerJour_);
    chip("chipDateArret", false, chipArret_, effacerArret_);
    revenir_ = new QPushButton(QStringLiteral("Revenir à la période en cours"), outils);
    revenir_->setObjectName(QStringLiteral("revenirEnCours"));
    revenir_->setProperty("variante", "texte");
    connect(revenir_, &QPushButton::clicked, this, &BilanProduitsScreen::_revenirEnCours);
    h->addWidget(revenir_);
    statut_ = new QLabel(outils);
    statut_->setObjectName(QStringLiteral("statutBilan"));
    statut_->setProperty("role", "secondaire");
    // The stretch gives the status text all the spare width, which pushes the buttons after it to
    // the right edge.
    h->addWidget(statut_, 1);
    auto* actualiser = boutonIcone(icones::actualiser, QStringLiteral("Actualiser"), "actualiserBilan", outils);
    connect(actualiser, &QPushButton::clicked, this, &BilanProduitsScreen::_charger);
    auto* colonnes = boutonIcone(icones::curseurs, QStringLiteral("Colonnes (écran)"), "colonnesEcran", outils);
    connect(colonnes, &QPushButton::clicked, this, &BilanProduitsScreen::_choisirColonnes);
    auto* colonnesImp =
        boutonIcone(icones::listeControle, QStringLiteral("Colonnes à imprimer"), "colonnesImpression", outils);
    connect(colonnesImp, &QPushButton::clicked, this, &BilanProduitsScreen::_choisirColonnesImpression);
    imprimer_ = new QPushButton(QStringLiteral("Imprimer"), outils);
    imprimer_->setObjectName(QStringLiteral("imprimerBilan"));
    imprimer_->setProperty("variante", "rempli");
    imprimer_->setIcon(icones::icone(icones::imprimante, RoleCouleur::surAccent));
    connect(imprimer_, &QPushButton::clicked, this, &BilanProduitsScreen::_imprimer);
    h->addWidget(actualiser);
    h->addWidget(colonnes);
    h->addWidget(colonnesImp);
    h->addWidget(imprimer_);
    v->addWidget(outils);
    // Once the reference is known, a retry reads only the balance. Going through lireReference
    // again could replace the filters the user has chosen since with the stored ones. Without a
    // service there is no reference to ask for either.
    echec_ = new listeperiode::EchecLecture(this, QStringLiteral("le bilan des produits"), [this] {
        if (referenceLue_ || !_service)
            _charger();
        else
            lireReference();
    });
    auto* lieuEchec = new QVBoxLayout;
    lieuEchec->setContentsMargins(16, 0, 16, 8);
    lieuEchec->addWidget(echec_);
    v->addLayout(lieuEchec);

    pile_ = new QStackedWidget(this);
    auto* attente = new QWidget(pile_);
    auto* va = new QVBoxLayout(attente);
    va->addStretch(1);
    va->addWidget(new Indicateur(32, {}, attente), 0, Qt::AlignHCenter);
    va->addStretch(1);
    vide_ = new QLabel(pile_);
    vide_->setObjectName(QStringLiteral("texteVideBilan"));
    vide_->setAlignment(Qt::AlignCenter);
    vide_->setWordWrap(true);
    vide_->setProperty("role", "secondaire");
    auto* zone = new QWidget(pile_);
    auto* vz = new QVBoxLayout(zone);
    vz->setContentsMargins(16, 0, 16, 16);
    vz->setSpacing(0);
    table_ = new QTableView(zone);
    table_->setObjectName(QStringLiteral("tableBilan"));
    // The table is the model's parent, so both are destroyed together. The heading keeps plain
    // pointers to the two, which is why it is created after them.
    modele_ = new BilanProduitsModel(table_);
    table_->setModel(modele_);
    // The built-in header cannot share a cell between columns, so EnteteBilan draws the headings
    // instead.
    table_->horizontalHeader()->hide();
    table_->verticalHeader()->hide();
    table_->verticalHeader()->setDefaultSectionSize(40);
    table_->setWordWrap(true);
    table_->setTextElideMode(Qt::ElideRight);
    table_->setSelectionMode(QAbstractItemView::NoSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The bar's value must be in pixels, because EnteteBilan shifts its cells by it; scrolling by
    // item would make it a column number.
    table_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    table_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    table_->setAlternatingRowColors(true);
    entete_ = new EnteteBilan(table_, modele_, zone);
    vz->addWidget(entete_);
    vz->addWidget(table_, 1);
    // The order of these three calls fixes the page numbers afficher uses: 0 for waiting, 1 for
    // the empty text, 2 for the table.
    pile_->addWidget(attente);
    pile_->addWidget(vide_);
    pile_->addWidget(zone);
    v->addWidget(pile_, 1);
    // Gives the texts and the visibility their first values. It touches nearly every widget built
    // above, so it has to stay last.
    afficher();
}

// Up to 9 columns the table keeps 900 pixels; 12 columns make it 1200, and the horizontal bar
// reaches what does not fit.
int BilanProduitsScreen::largeurTable() const { return std::max(900, 100 * modele_->columnCount()); }

void BilanProduitsScreen::reconstruireTable() {
    const QList<ColonneBilan> cols = _colonnesActives(_masquesEcran, true);
    // Must come before the widths: largeurTable reads the model's column count, and setColumnWidth
    // needs the columns to exist in the view.
    modele_->definir(lignes_, cols);
    // 100 pixels per column, at least 900, shared by weight; the last takes what the others leave.
    const int largeur = largeurTable() - 2;
    double somme = 0;
    for (const ColonneBilan& c : cols) somme += c.largeur;
    int reste = largeur;
    for (int i = 0; i < cols.size(); ++i) {
        // int() drops the fractions, and the last column takes them up so the sum stays exact.
        // With 898 pixels and weights 3, 1 and 1, the widths are 538, 179 and 181.
        const int w = i + 1 == cols.size() ? reste : int(largeur * cols.at(i).largeur / somme);
        table_->setColumnWidth(i, w);
        reste -= w;
    }
    // The heading reads the column widths only while painting, so it has to be told that they have
    // changed.
    entete_->update();
}

// Reads the state and loads nothing, so it can be called after any change of the filters, the
// lines or the loading flag. Those changes must come first, as nothing here is refreshed later by
// itself.
void BilanProduitsScreen::afficher() {
    const auto jourTexte = [](const QDate& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); };
    chipJour_->setText(_filtreJourConcerne ? QStringLiteral("Jour concerné : ") + jourTexte(*_filtreJourConcerne)
                                           : QStringLiteral("Jour concerné"));
    chipArret_->setText(_filtreDateArret ? QStringLiteral("Date d'arrêt : ") + jourTexte(_filtreDateArret->date())
                                         : QStringLiteral("Date d'arrêt"));
    effacerJour_->setVisible(_filtreJourConcerne.has_value());
    effacerArret_->setVisible(_filtreDateArret.has_value());
    // With no filter at all the balance is the running one; the button that returns to it would
    // then do nothing and is hidden.
    const bool filtre = _filtreJourConcerne || _filtreDateArret;
    revenir_->setVisible(filtre);
    const QString nombre = QStringLiteral("%1 produit(s)").arg(lignes_.size());
    // A balance never read shows the sentence alone: "0 produit(s)" or "Aucun produit actif" would claim
    // the shop has none.
    const bool masque = !chargement_ && echec_->masque(lignes_.isEmpty());
    // The first condition that holds wins: loading, then a hidden balance, then a filter. With 12
    // lines and no filter the text is "Depuis la dernière vérification — 12 produit(s)", and with
    // a filter just "12 produit(s)".
    statut_->setText(chargement_ ? QStringLiteral("Chargement…")
                     : masque    ? QString()
                     : filtre    ? nombre
                                 : QStringLiteral("Depuis la dernière vérification — ") + nombre);
    imprimer_->setEnabled(!lignes_.isEmpty());
    pile_->setVisible(!masque);
    // Loading wins over the lines still held from the previous read, so the waiting page covers
    // the old table until the read ends.
    if (chargement_) {
        pile_->setCurrentIndex(0);
        return;
    }
    if (lignes_.isEmpty()) {
        // Two reasons for an empty table: a filter that gave no line, recorded by _charger in
        // sansCorrespondance_, or no product at all.
        vide_->setText(sansCorrespondance_
                           ? QStringLiteral("Aucune vérification et correction du stock ne correspond à ce filtre")
                           : QStringLiteral("Aucun produit actif"));
        pile_->setCurrentIndex(1);
        return;
    }
    pile_->setCurrentIndex(2);
}

// Reads the balance for the current filters. Each way out ends by clearing chargement_, raising
// chargements_ and calling afficher; without that the waiting page would stay up.
void BilanProduitsScreen::_charger() {
    chargement_ = true;
    sansCorrespondance_ = false;
    afficher();
    // Shared by the successful read and the case without a service. It captures this by value
    // because a copy goes into the result function, which runs after _charger has returned.
    auto fini = [this](QList<RapportStockLigne> l) {
        lignes_ = std::move(l);
        // Judged on the filters together with the new lines, so it follows the assignment of
        // lignes_. An empty list without a filter leaves it false, and afficher then says there is
        // no active product.
        sansCorrespondance_ = (_filtreJourConcerne || _filtreDateArret) && lignes_.isEmpty();
        chargement_ = false;
        ++chargements_;
        reconstruireTable();
        afficher();
    };
    if (!_service) return fini({});
    CaisseLecture s = *_service;
    // Both filters are copied at launch, so the read keeps the values it started with even if the
    // user changes the members meanwhile.
    tache::lancer(
        this, [s, da = _filtreDateArret, jc = _filtreJourConcerne]() mutable { return s.getBilanProduits(da, jc); },
        [this, fini](tache::Issue<QList<RapportStockLigne>> r) {
            // A failed read keeps the balance shown and says so.
            if (echec_->lu(r)) return fini(*r);
            // lignes_ and the table are left alone, so only the waiting state has to be undone.
            chargement_ = false;
            ++chargements_;
            afficher();
        });
}

void BilanProduitsScreen::definirJourConcerne(std::optional<QDate> j) {
    // Changes this filter only: a closing date already set stays and applies together with the
    // day. nullopt, sent by the clearing button, removes the filter.
    _filtreJourConcerne = j;
    _charger();
}

void BilanProduitsScreen::definirDateArret(std::optional<QDateTime> d) {
    _filtreDateArret = d;
    _charger();
}

void BilanProduitsScreen::_revenirEnCours() {
    // Both filters are reset before a single load; calling the two setters instead would start two
    // reads.
    _filtreJourConcerne.reset();
    _filtreDateArret.reset();
    _charger();
}

void BilanProduitsScreen::_choisirDate(bool jour) {
    const QDate aujourdhui = horloge_.aujourdhui();
    // The calendar opens on the filter's present value, or on today when it has none; days run
    // from 1 January 2020 to today.
    const QDate actuelle =
        jour ? _filtreJourConcerne.value_or(aujourdhui) : (_filtreDateArret ? _filtreDateArret->date() : aujourdhui);
    // The day is chosen later, when the screen may already be gone; the guarded pointer then reads
    // as null and the choice is dropped.
    QPointer<BilanProduitsScreen> g(this);
    choisirJour(this,
                {.glyphe = icones::horloge,
                 .titre = jour ? QStringLiteral("Jour concerné") : QStringLiteral("Date d'arrêt"),
                 .premier = QDate(2020, 1, 1),
                 .dernier = aujourdhui,
                 .selection = actuelle,
                 .annuler = true},
                [g, jour](const QDate& choisi) {
                    if (!g) return;
                    if (jour)
                        g->definirJourConcerne(choisi);
                    else
                        g->definirDateArret(choisi.startOfDay());  // only its calendar day counts
                });
}

// Affects the screen only, as the printouts have their own sets. Hiding a key twice or showing one
// that is not hidden changes nothing in the set.
void BilanProduitsScreen::masquerColonneEcran(const QString& cle, bool masquee) {
    if (masquee)
        _masquesEcran.insert(cle);
    else
        _masquesEcran.remove(cle);
    // The table is rebuilt from the lines in memory, total row included, with no new read.
    reconstruireTable();
}

void BilanProduitsScreen::_choisirColonnes() {
    auto* d = new DialogueSuperpose(this, responsiveDialogWidth(this, 340));
    d->setObjectName(QStringLiteral("colonnesEcranBilan"));
    d->definirTitre(icones::curseurs, QStringLiteral("Colonnes"));
    auto* note = new QLabel(QStringLiteral("Colonnes affichées à l'écran."), d->carte());
    note->setProperty("role", "secondaire");
    d->contenu()->addWidget(note);
    // The second string of each pair is the key put into _masquesEcran, so it must be spelled as
    // the column list knows it. Columns not named here cannot be hidden from this dialog.
    const QList<std::pair<QString, QString>> choix{
        {QStringLiteral("Qté vendue (enregistrée)"), QStringLiteral("vendue")},
        {QStringLiteral("Qté vendue déduite"), QStringLiteral("vendue_deduite")},
        {QStringLiteral("Qté retour"), QStringLiteral("retour")},
        {QStringLiteral("Échange"), QStringLiteral("echange")},
        {QStringLiteral("Montant vendu (enregistré)"), QStringLiteral("montant_vendu")},
        {QStringLiteral("Montant vendu déduit"), QStringLiteral("montant_vendu_deduit")}};
    for (const auto& [libelle, cle] : choix) {
        auto* c = new QCheckBox(libelle, d->carte());
        c->setObjectName(cle);
        // Ticked before the signal is connected; otherwise opening the dialog would rebuild the
        // table once for every visible column.
        c->setChecked(!_masquesEcran.contains(cle));
        // The box says "shown" and the method takes "hidden", hence the negation. cle = cle copies
        // the key, since the loop variable does not outlive this method.
        connect(c, &QCheckBox::toggled, this, [this, cle = cle](bool oui) { masquerColonneEcran(cle, !oui); });
        d->contenu()->addWidget(c);
    }
    auto* fermer = new QPushButton(QStringLiteral("Fermer"), d->carte());
    fermer->setProperty("variante", "rempli");
    connect(fermer, &QPushButton::clicked, d, [d] { d->fermer(0); });
    d->ajouterAction(fermer);
    d->ouvrir();
}

void BilanProduitsScreen::_choisirColonnesImpression() {
    auto* d = new DialogueSuperpose(this, responsiveDialogWidth(this, 340));
    d->setObjectName(QStringLiteral("colonnesImpressionBilan"));
    d->definirTitre(icones::listeControle, QStringLiteral("Colonnes à imprimer"));
    auto* choixFormat = new QWidget(d->carte());
    auto* hf = new QHBoxLayout(choixFormat);
    hf->setContentsMargins(0, 0, 0, 0);
    auto* a4 = new QRadioButton(QStringLiteral("Facture A4/A5"), choixFormat);
    a4->setObjectName(QStringLiteral("a4a5"));
    auto* ticket = new QRadioButton(QStringLiteral("Ticket"), choixFormat);
    ticket->setObjectName(QStringLiteral("ticket"));
    // A4/A5 is selected at the start, in step with pourTicket being false below; if one changes,
    // so must the other.
    a4->setChecked(true);
    hf->addWidget(a4);
    hf->addWidget(ticket);
    hf->addStretch(1);
    d->contenu()->addWidget(choixFormat);
    auto* note = new QLabel(
        QStringLiteral(
            "Produit est toujours imprimé. Cochez les colonnes supplémentaires pour ce format d'impression."),
        d->carte());
    note->setWordWrap(true);
    note->setProperty("role", "secondaire");
    d->contenu()->addWidget(note);
    auto* zone = miseenpage::zoneDefilante(nullptr, d->carte(), Qt::ScrollBarAsNeeded);
    // Takes 60 % of the window's height less 200 pixels for the rest of the dialog, but never
    // under 200. A window 900 high gives 340; one 600 high would give 160 and gets 200.
    zone->setFixedHeight(std::max(200, int(window()->height() * 0.6) - 200));
    auto* liste = new QWidget();
    auto* vl = new QVBoxLayout(liste);
    // The product column is not in the list because it cannot be removed from a printout, as the
    // note above tells the user.
    const QList<std::pair<QString, QString>> choix{
        {QStringLiteral("Stock initial"), QStringLiteral("stock_initial")},
        {QStringLiteral("Stock Consigné Initial"), QStringLiteral("stock_consigne_initial")},
        {QStringLiteral("Cmdé (Qté commandée)"), QStringLiteral("cmde")},
        {QStringLiteral("Qté retour"), QStringLiteral("retour")},
        {QStringLiteral("Échange"), QStringLiteral("echange")},
        {QStringLiteral("Qté vendue (enregistrée)"), QStringLiteral("vendue")},
        {QStringLiteral("Qté vendue déduite"), QStringLiteral("vendue_deduite")},
        {QStringLiteral("Qté Défectueux"), QStringLiteral("qte_defectueux")},
        {QStringLiteral("Montant vendu (enregistré)"), QStringLiteral("montant_vendu")},
        {QStringLiteral("Montant vendu déduit"), QStringLiteral("montant_vendu_deduit")},
        {QStringLiteral("Stock Final"), QStringLiteral("stock_final")},
        {QStringLiteral("Stock Consigné Final"), QStringLiteral("stock_consigne_final")}};
    auto cases = std::make_shared<QList<std::pair<QCheckBox*, QString>>>();
    // Shared, not copied: the radio button's handler writes this flag and each box's handler reads
    // it. A plain bool captured by value would leave every box on the format chosen at the start.
    auto pourTicket = std::make_shared<bool>(false);
    auto rafraichir = [this, cases, pourTicket] {
        const QSet<QString>& m = *pourTicket ? _masquesTicket : _masquesImpression;
        for (auto& [c, cle] : *cases) {
            // Blocks the box's signal so that a refresh only reads the set; without it setChecked
            // would run the handler below, which writes to the set being read.
            const QSignalBlocker b(c);
            c->setChecked(!m.contains(cle));
        }
    };
    for (const auto& [libelle, cle] : choix) {
        auto* c = new QCheckBox(libelle, liste);
        c->setObjectName(cle);
        cases->push_back({c, cle});
        // The sets hold hidden columns, so ticking removes the key and unticking adds it.
        // Unticking "retour" while Ticket is selected puts it in _masquesTicket and leaves
        // _masquesImpression as it was. Nothing is redrawn: the sets are read at the next
        // printout.
        connect(c, &QCheckBox::toggled, this, [this, pourTicket, cle = cle](bool oui) {
            QSet<QString>& m = *pourTicket ? _masquesTicket : _masquesImpression;
            if (oui)
                m.remove(cle);
            else
                m.insert(cle);
        });
        vl->addWidget(c);
    }
    vl->addStretch(1);
    zone->setWidget(liste);
    d->contenu()->addWidget(zone);
    // Has to come after the loop, since it ticks the boxes collected in cases; it shows the A4/A5
    // choices first.
    rafraichir();
    // Listening to one radio button is enough: the two share a parent and exclude each other, so
    // choosing A4/A5 sends toggled(false) here. The flag is set before the refresh, which reads it
    // to pick the set.
    connect(ticket, &QRadioButton::toggled, d, [pourTicket, rafraichir](bool oui) {
        *pourTicket = oui;
        rafraichir();
    });
    auto* fermer = new QPushButton(QStringLiteral("Fermer"), d->carte());
    fermer->setProperty("variante", "rempli");
    connect(fermer, &QPushButton::clicked, d, [d] { d->fermer(0); });
    d->ajouterAction(fermer);
    d->ouvrir();
}

void BilanProduitsScreen::_imprimer() {
    // Also covers a call that does not come from the button, which afficher disables when there
    // are no lines.
    if (lignes_.isEmpty()) return;
    questionImpression(this, int(lignes_.size()), [this](const QString& choix) {
        if (choix == QLatin1String("ticket")) {
            questionTicket(this, int(lignes_.size()), [this](const QString& c) { lancerTicket(c); });
            return;
        }
        lancerDocument(choix);
    });
}

void BilanProduitsScreen::lancerDocument(const QString& choix) {
    // The pointer is copied so that the reading function captures the database and not the screen.
    DatabaseService* db = db_;
    tache::lancer(
        this, [db] { return db ? ParametresLecture(*db).getConfig() : ConfigCave{}; },
        [this, choix](tache::Issue<ConfigCave> r) {
            // A failed read, like a missing database, gives a default configuration and the
            // printing goes on.
            const ConfigCave config = r.ok() ? *r : ConfigCave{};
            // Anything but "A5" means A4, including an empty or unknown value.
            const bool a4 = config.formatFacture != QLatin1String("A5");
            // Lines, hidden columns and filters are copied together at this moment. The building
            // function keeps this copy, so a later reload or a change of columns does not alter a
            // document already under way.
            const DonneesBilan d{lignes_, _masquesImpression, _filtreJourConcerne, _filtreDateArret};
            // The number of visible columns decides the orientation, so it is counted with the
            // same hidden set as the document: on A4, 10 columns stay upright and 11 turn the
            // page.
            const pdf::FormatPage format = formatDocumentBilan(a4, int(_colonnesActives(d.masques).size()));
            const QString nom = nomFichierBilan(false, d.jourConcerne, d.dateArret, horloge_.aujourdhui());
            // The page is a parameter because direct printing supplies one when it calls, while
            // the preview below binds the format computed here. The fonts are loaded at each
            // build, not kept by the screen.
            auto construire = [config, a4, d](const pdf::FormatPage& f) {
                return _construirePdf(config, a4, f, d, loadPdfFont(), loadPdfFont({.bold = true}));
            };
            if (choix == QLatin1String("imprimer")) {
                // The result may arrive after the screen has closed, so the message is shown only
                // if it still exists and there is an error text.
                QPointer<BilanProduitsScreen> g(this);
                imprimerDirect(this, nom, construire, {.format = format}, [g](const ResultatImpressionDirecte& res) {
                    if (g && !res.erreur.isEmpty()) BarreMessage::erreur(g, res.erreur);
                });
                return;
            }
            apercuBilan(
                this, [construire, format] { return construire(format); }, nom,
                QStringLiteral("Aperçu — Bilan produits"), 960);
        });
}

void BilanProduitsScreen::lancerTicket(const QString& choix) {
    DatabaseService* db = db_;
    // The printer's configuration is read in the task through this pointer, so the printer object
    // must live until the read has ended.
    ImprimanteTicket* imprimante = &imprimante_;
    tache::lancer(
        this,
        [db, imprimante] {
            return std::make_pair(db ? ParametresLecture(*db).getConfig() : ConfigCave{}, imprimante->config());
        },
        [this, choix](tache::Issue<std::pair<ConfigCave, TicketPrinterConfig>> r) {
            const ConfigCave config = r.ok() ? r->first : ConfigCave{};
            // Both configurations come back as one pair, so a failure replaces both by their
            // defaults, not just the one that failed.
            const TicketPrinterConfig tp = r.ok() ? r->second : TicketPrinterConfig{};
            const DonneesBilan d{lignes_, _masquesTicket, _filtreJourConcerne, _filtreDateArret};
            // The roll's page is as high as its content, so its format is computed from the number
            // of product lines; the total is not part of this count.
            const pdf::FormatPage format = _formatTicketBilan(tp, int(d.lignes.size()));
            const QString nom = nomFichierBilan(true, d.jourConcerne, d.dateArret, horloge_.aujourdhui());
            // Unlike the document's, this function takes no page: _construireTicketPdf gets the
            // printer's configuration and the lines instead. The wrapper passed to imprimerDirect
            // therefore ignores the page it receives, while the preview takes the function as it
            // is.
            auto construire = [config, tp, d] {
                return _construireTicketPdf(config, tp, d, loadPdfFont(), loadPdfFont({.bold = true}));
            };
            if (choix == QLatin1String("imprimer")) {
                QPointer<BilanProduitsScreen> g(this);
                imprimerDirect(
                    this, nom, [construire](const pdf::FormatPage&) { return construire(); }, {.format = format},
                    [g](const ResultatImpressionDirecte& res) {
                        if (g && !res.erreur.isEmpty()) BarreMessage::erreur(g, res.erreur);
                    });
                return;
            }
            apercuBilan(this, construire, nom, QStringLiteral("Ticket — Bilan produits"), 420);
        });
}
