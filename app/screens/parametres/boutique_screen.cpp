/*
 * Shows and edits the shop's record, its logo and its bank accounts, each tab depending on a right
 * of the session. The screen loads the configuration, wraps the service calls in a set of
 * operations and only then creates the tab, which reaches the database through those operations
 * alone. The tab keeps the country, currency and logo in its own members beside the text fields,
 * and gathers them all into one configuration when saving. Logo work runs in the background under
 * a single busy flag, and its callbacks check that the tab still exists before touching it.
 */
#include "screens/parametres/boutique_screen.h"

#include "core/data/pays.h"
#include "core/theme/app_theme.h"
#include "core/widgets/apparence.h"
#include "core/widgets/barre_message.h"
#include "core/widgets/confirmation.h"
#include "core/widgets/indicateur.h"
#include "core/widgets/tache.h"
#include "platform/fichier_image.h"
#include "platform/lecture_image.h"
#include "screens/parametres/editeur_banques.h"
#include "screens/parametres/glyphes_parametres.h"
#include "screens/parametres/travaux_parametres.h"

#include <QHash>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace pu = parametres_ui;

// The logo preview: the picture of the logo data, or of the older logo address, or a placeholder.
class ApercuLogo : public QWidget {
public:
    // The size is fixed first because the spinner's place is worked out from it: (180 - 24) / 2 =
    // 78 across and (130 - 24) / 2 = 53 down.
    explicit ApercuLogo(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("apercuLogo"));
        setFixedSize(180, 130);
        attente_ = new Indicateur(24, {}, this);
        attente_->move((width() - 24) / 2, (height() - 24) / 2);
        attente_->hide();
    }
    // Drops the old picture at once, then starts reading the new one. The spinner follows only the
    // caller's busy flag, so during the read itself the placeholder is what shows.
    void definir(const QString& data, const QString& url, bool occupe) {
        attente_->setVisible(occupe);
        // Raised even when there is nothing to read, so that a read still running for a logo just
        // removed can't bring it back.
        const int generation = ++generation_;
        image_ = QImage();
        update();
        if (data.isEmpty() && url.isEmpty()) return;
        // Read on a worker and bounded; text that is not Base64, or bytes that are no picture, leave the
        // placeholder.
        tache::lancer(
            this, [data, url] { return lecture_image::lireLogo(data, url).value_or(QImage()); },
            [this, generation](tache::Issue<QImage> r) {
                // Reads may finish out of order. If read 3 ends after definir has started read 4,
                // its picture is dropped here and only the latest request is shown.
                if (generation != generation_) return;
                image_ = r.ok() ? *r : QImage();
                update();
            });
    }
    bool aUneImage() const { return !image_.isNull(); }

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemeTolvane& t = AppTheme::courant();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // The half-pixel inset centres the one-pixel pen inside the widget. On the bare rectangle,
        // half of the border would fall outside and be cut off.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(t.bordure, 1));
        p.setBrush(t.couleur(RoleCouleur::fondApercu));
        p.drawRoundedRect(r, 10, 10);
        // While busy only the empty frame is painted, leaving the spinner, a child widget, alone
        // in the middle.
        if (attente_->isVisible()) return;
        if (!image_.isNull()) {
            // Fits the picture in 164 x 114, which leaves 8 pixels on each side, and keeps its
            // proportions. A 400 x 200 logo becomes 164 x 82 and is drawn at (8, 24). A smaller
            // picture is enlarged by the same rule.
            const QSize s = image_.size().scaled(size() - QSize(16, 16), Qt::KeepAspectRatio);
            const QRect cible(QPoint((width() - s.width()) / 2, (height() - s.height()) / 2), s);
            p.drawImage(cible, image_);
            return;
        }
        p.setPen(t.texteSecondaire);
        p.setFont(icones::police(44));
        p.drawText(rect(), Qt::AlignCenter, icones::texte(glyphes::image));
    }

private:
    QImage image_;
    Indicateur* attente_;
    int generation_ = 0;
};

namespace boutique_detail {

// Makes a column without margins. Callers cast its layout back to QVBoxLayout to add a stretch, so
// the layout type must not change.
QWidget* groupe(QWidget* parent) {
    auto* w = new QWidget(parent);
    auto* v = new QVBoxLayout(w);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(16);
    return w;
}

// Gives both widgets the same stretch, hence equal shares of the width. The layout returned has no
// parent yet, so the caller must add it to another layout, which takes it over.
QHBoxLayout* paire(QWidget* a, QWidget* b) {
    auto* h = new QHBoxLayout;
    h->setSpacing(12);
    h->addWidget(a, 1);
    h->addWidget(b, 1);
    return h;
}

}  // namespace boutique_detail

namespace bd = boutique_detail;

// ---------------------------------------------------------------- tab

QStringList BoutiqueTab::calculerClesVisibles() const {
    // The order of this list is the order of the tabs. Someone holding neither right gets an empty
    // list, which the constructor turns into the restricted access message.
    QStringList c;
    if (pu::aSousDroit(session_, Droit::boutiqueInformations)) c << QStringLiteral("infos");
    if (pu::aSousDroit(session_, Droit::boutiqueBanques)) c << QStringLiteral("comptes");
    return c;
}

// The keys are worked out once and decide what gets built. The members of a tab that isn't allowed
// are never created, which is why later methods test pointers and indexes before using them.
BoutiqueTab::BoutiqueTab(const SessionUtilisateur* session, ConfigCave config, Operations ops,
                         DialoguesSysteme& dialogues, QWidget* parent)
    : OngletConfiguration(std::move(config), parent), session_(session), ops_(std::move(ops)), dialogues_(dialogues) {
    setObjectName(QStringLiteral("BoutiqueTab"));
    cles_ = calculerClesVisibles();
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    if (cles_.isEmpty()) {
        auto* refus = pu::libelleGras(QStringLiteral("Accès restreint"), this, 16);
        refus->setObjectName(QStringLiteral("accesRestreint"));
        refus->setAlignment(Qt::AlignCenter);
        v->addWidget(refus);
        // Leaves before the tab bar, the stack and the fields exist; nothing past this point may
        // be assumed for a user without rights.
        return;
    }
    onglets_ = new BarreOnglets(this);
    pile_ = new QStackedWidget(this);
    v->addWidget(onglets_);
    v->addWidget(pile_, 1);
    // Each pass adds one tab and one page, which keeps the two indexes equal as the connection
    // below requires. With the bank right alone, the accounts are both the first tab and the first
    // page.
    for (const QString& cle : cles_) {
        if (cle == u"infos") {
            indexInfos_ = onglets_->ajouter(glyphes::info, QStringLiteral("Informations"));
            pile_->addWidget(construireInformations());
        } else {
            indexComptes_ = onglets_->ajouter(glyphes::banque, QStringLiteral("Comptes Bancaires"));
            // Filled by position, so the order must follow the editor's own structure. The two
            // deletions both take an id and a callback, and swapping them would go unnoticed by
            // the compiler.
            EditeurBanques::Operations eb{ops_.getBanques,      ops_.getComptes,   ops_.sauverBanque,
                                          ops_.supprimerBanque, ops_.sauverCompte, ops_.supprimerCompte};
            banques_ = new EditeurBanques(eb, pile_);
            // A count of zero or less sets the badge to 0.
            connect(banques_, &EditeurBanques::banquesChangees, this,
                    [this](int n) { onglets_->definirBadge(indexComptes_, n > 0 ? n : 0); });
            pile_->addWidget(banques_);
        }
    }
    connect(onglets_, &BarreOnglets::changement, pile_, &QStackedWidget::setCurrentIndex);
    // Loading starts last, once the badge is connected, so that the first count isn't missed.
    if (banques_) banques_->chargerBanques();
}

// Gives null for a name that no field was registered under.
ChampTexte* BoutiqueTab::champ(const QString& nom) const { return champs_.value(nom); }

// The order of steps matters here: the members are set from the configuration before the sections
// read them, the fields exist before they are filled, and signals for later edits are connected
// after the initial values are in place.
QWidget* BoutiqueTab::construireInformations() {
    const ConfigCave& c = config_;
    const std::optional<PaysInfo> trouve = trouverPays(c.pays);
    // A stored country that isn't in the list leaves no choice made. The stored currency is then
    // kept, but saving is refused until a country is picked.
    paysChoisi_ = trouve ? std::optional<QString>(trouve->nom) : std::nullopt;
    devise_ = trouve ? trouve->devise : c.devise;
    logoUrl_ = c.logoUrl;
    logoData_ = c.logoData;

    auto* contenu = new QWidget;
    auto* v = new QVBoxLayout(contenu);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(16);
    if (c.lectureEchouee()) v->addWidget(pu::bandeauLectureEchouee(contenu));

    QWidget* gauche = bd::groupe(nullptr);
    gauche->layout()->addWidget(construireIdentite(gauche));
    gauche->layout()->addWidget(construireLogo(gauche));
    gauche->layout()->addWidget(construireLocalisation(gauche));
    static_cast<QVBoxLayout*>(gauche->layout())->addStretch(1);

    QWidget* droite = bd::groupe(nullptr);
    droite->layout()->addWidget(construireContact(droite));
    droite->layout()->addWidget(construireLegales(droite));
    static_cast<QVBoxLayout*>(droite->layout())->addStretch(1);
    // Comes after all the sections because it looks up every field by its key and uses the result
    // unchecked.
    remplirChamps();

    colonnes_ = new DeuxColonnes(gauche, droite, 700, contenu, 600);
    v->addWidget(colonnes_);
    poserBoutonSave(v, contenu);

    // Connects the save button among others, so it has to follow poserBoutonSave. The three calls
    // after it bring the currency, the logo and the button in line with the loaded values.
    brancherInformations();
    boiteDevise_->setText(devise_);
    majLogo();
    majBouton();
    return pu::corpsFormulaire(contenu, nullptr);
}

// A text field of the shop record, capped at its column's length.
ChampTexte* BoutiqueTab::nouveauChamp(const QString& cle, const QString& libelle, QWidget* parent,
                                      ChampTexte::Clavier clavier) {
    // The key serves as object name, as entry in the length table and as entry in champs_. It must
    // therefore be spelled the same in remplirChamps and configSaisie.
    auto* ch = new ChampTexte(libelle, parent, clavier);
    ch->setObjectName(cle);
    // The length of the field's column in boutiques.
    static const QHash<QString, int> longueurs{{QStringLiteral("nom"), 150},    {QStringLiteral("adresse"), 255},
                                               {QStringLiteral("ville"), 100},  {QStringLiteral("telephone"), 50},
                                               {QStringLiteral("mobile1"), 50}, {QStringLiteral("mobile2"), 50},
                                               {QStringLiteral("mobile3"), 50}, {QStringLiteral("email"), 150},
                                               {QStringLiteral("rccm"), 100},   {QStringLiteral("ifu"), 100}};
    // A key missing from the table, such as "siteWeb" or "numAutorisation", gets no limit here.
    if (longueurs.contains(cle)) ch->edit()->setMaxLength(longueurs.value(cle));
    champs_.insert(cle, ch);
    return ch;
}

SectionCard* BoutiqueTab::construireIdentite(QWidget* parent) {
    auto* identite = new SectionCard(QStringLiteral("Identité de l'établissement"), glyphes::boutique,
                                     RoleCouleur::primaire, parent);
    identite->contenu()->addWidget(nouveauChamp(QStringLiteral("nom"), QStringLiteral("Nom de la Boutique"), identite));
    auto* legende = new QLabel(QStringLiteral("Devise"), identite);
    legende->setProperty("role", "secondaire");
    apparence::texte(legende, 12, 600);
    identite->contenu()->addWidget(legende);
    auto* ligneDevise = new QHBoxLayout;
    ligneDevise->setSpacing(12);
    auto* cadreDevise = new CartePeinte(identite, 8);
    auto* hd = new QHBoxLayout(cadreDevise);
    hd->setContentsMargins(14, 8, 14, 8);
    // A label and not a field: the currency can't be typed, it follows the country. Its text is
    // set at the end of construireInformations and again at each change of country.
    boiteDevise_ = new QLabel(cadreDevise);
    boiteDevise_->setObjectName(QStringLiteral("devise"));
    boiteDevise_->setMinimumWidth(60);
    boiteDevise_->setAlignment(Qt::AlignCenter);
    apparence::texte(boiteDevise_, 0, 700);
    hd->addWidget(boiteDevise_);
    ligneDevise->addWidget(cadreDevise);
    ligneDevise->addWidget(
        pu::note(QStringLiteral("déterminée automatiquement selon le pays sélectionné"), identite, 12), 1);
    identite->contenu()->addLayout(ligneDevise);
    return identite;
}

SectionCard* BoutiqueTab::construireLogo(QWidget* parent) {
    const ConfigCave& c = config_;
    auto* logo = new SectionCard(QStringLiteral("Logo de la Boutique"), glyphes::image, RoleCouleur::violet, parent);
    logo->contenu()->addWidget(
        pu::note(QStringLiteral("Apparaît en haut de chaque facture. (PNG, JPG, WebP — max 2 Mo)"), logo, 12));
    auto* ligneLogo = new QHBoxLayout;
    ligneLogo->setSpacing(16);
    apercu_ = new ApercuLogo(logo);
    ligneLogo->addWidget(apercu_);
    auto* boutons = new QVBoxLayout;
    boutons->setSpacing(8);
    // Created without text because majLogo chooses the wording, depending on whether there is a
    // logo.
    choisirLogo_ = pu::bouton(QString(), glyphes::image, "contour", logo);
    choisirLogo_->setObjectName(QStringLiteral("choisirLogo"));
    supprimerLogo_ = pu::bouton(QStringLiteral("Supprimer"), glyphes::corbeille, "danger", logo);
    supprimerLogo_->setObjectName(QStringLiteral("supprimerLogo"));
    boutons->addWidget(choisirLogo_);
    boutons->addWidget(supprimerLogo_);
    boutons->addStretch(1);
    ligneLogo->addLayout(boutons);
    ligneLogo->addStretch(1);
    logo->contenu()->addLayout(ligneLogo);
    logo->contenu()->addWidget(pu::regle(logo));
    logoTickets_ = new QCheckBox(QStringLiteral("Inclure le logo sur les tickets de caisse"), logo);
    logoTickets_->setObjectName(QStringLiteral("logoTickets"));
    // Both boxes take their stored state before brancherInformations connects them, so loading
    // doesn't count as an edit.
    logoTickets_->setChecked(c.logoSurTickets);
    logoPdf_ = new QCheckBox(QStringLiteral("Inclure le logo sur les documents PDF (A4/A5)"), logo);
    logoPdf_->setObjectName(QStringLiteral("logoPdf"));
    logoPdf_->setChecked(c.logoSurPdf);
    logo->contenu()->addWidget(logoTickets_);
    logo->contenu()->addWidget(logoPdf_);
    return logo;
}

SectionCard* BoutiqueTab::construireLocalisation(QWidget* parent) {
    auto* localisation =
        new SectionCard(QStringLiteral("Localisation"), glyphes::localisation, RoleCouleur::turquoise, parent);
    localisation->contenu()->addWidget(
        nouveauChamp(QStringLiteral("adresse"), QStringLiteral("Adresse complète"), localisation));
    pays_ = new ChampListe(QStringLiteral("Pays"), localisation);
    pays_->setObjectName(QStringLiteral("pays"));
    // The name is stored as item data as well as label, and that data is what the search below and
    // the choice of a country both read.
    for (const PaysInfo& p : listePays()) pays_->liste()->addItem(p.nom, p.nom);
    // With no known country the index is -1, so the list starts empty instead of suggesting its
    // first entry.
    pays_->liste()->setCurrentIndex(paysChoisi_ ? pays_->liste()->findData(*paysChoisi_) : -1);
    localisation->contenu()->addLayout(
        bd::paire(nouveauChamp(QStringLiteral("ville"), QStringLiteral("Ville"), localisation), pays_));
    return localisation;
}

SectionCard* BoutiqueTab::construireContact(QWidget* parent) {
    auto* contact = new SectionCard(QStringLiteral("Contact"), glyphes::contact, RoleCouleur::bleu, parent);
    const auto tel = ChampTexte::Clavier::telephone;
    contact->contenu()->addLayout(
        bd::paire(nouveauChamp(QStringLiteral("telephone"), QStringLiteral("Tél. Fixe"), contact, tel),
                  nouveauChamp(QStringLiteral("mobile1"), QStringLiteral("Mobile 1"), contact, tel)));
    contact->contenu()->addLayout(
        bd::paire(nouveauChamp(QStringLiteral("mobile2"), QStringLiteral("Mobile 2 (facultatif)"), contact, tel),
                  nouveauChamp(QStringLiteral("mobile3"), QStringLiteral("Mobile 3 (facultatif)"), contact, tel)));
    contact->contenu()->addWidget(
        nouveauChamp(QStringLiteral("email"), QStringLiteral("E-mail"), contact, ChampTexte::Clavier::email));
    contact->contenu()->addWidget(
        nouveauChamp(QStringLiteral("siteWeb"), QStringLiteral("Site web (facultatif)"), contact));
    return contact;
}

SectionCard* BoutiqueTab::construireLegales(QWidget* parent) {
    auto* legales = new SectionCard(QStringLiteral("Informations légales"), glyphes::legal, RoleCouleur::rouge, parent);
    legales->contenu()->addWidget(nouveauChamp(QStringLiteral("rccm"), QStringLiteral("RCCM"), legales));
    legales->contenu()->addWidget(nouveauChamp(QStringLiteral("ifu"), QStringLiteral("IFU"), legales));
    legales->contenu()->addWidget(
        nouveauChamp(QStringLiteral("numAutorisation"), QStringLiteral("N° d'autorisation"), legales));
    return legales;
}

// The loaded record in the fields; any edit marks the page modified.
void BoutiqueTab::remplirChamps() {
    const ConfigCave& c = config_;
    // Each key here must have been given to nouveauChamp before, since the lookups in the loop
    // don't expect a null field.
    const QMap<QString, QString> valeurs{
        {QStringLiteral("nom"), c.nom},         {QStringLiteral("adresse"), c.adresse},
        {QStringLiteral("ville"), c.ville},     {QStringLiteral("telephone"), c.telephone},
        {QStringLiteral("email"), c.email},     {QStringLiteral("siteWeb"), c.siteWeb},
        {QStringLiteral("mobile1"), c.mobile1}, {QStringLiteral("mobile2"), c.mobile2},
        {QStringLiteral("mobile3"), c.mobile3}, {QStringLiteral("rccm"), c.rccm},
        {QStringLiteral("ifu"), c.ifu},         {QStringLiteral("numAutorisation"), c.numAutorisation},
    };
    for (auto it = valeurs.begin(); it != valeurs.end(); ++it) {
        // Set before the connection on the next line; the other way round, opening the page would
        // already mark it modified.
        champs_.value(it.key())->definirTexte(it.value());
        connect(champs_.value(it.key())->edit(), &QLineEdit::textChanged, this, &BoutiqueTab::marquerModifie);
    }
}

void BoutiqueTab::brancherInformations() {
    // Reacts only to a choice by the user, not to the index set while building. The currency
    // changes with the country, and any "required" error left by a refused save is removed.
    connect(pays_->liste(), &QComboBox::activated, this, [this](int i) {
        paysChoisi_ = pays_->liste()->itemData(i).toString();
        if (const auto p = trouverPays(paysChoisi_)) devise_ = p->devise;
        boiteDevise_->setText(devise_);
        pays_->definirErreur(QString());
        marquerModifie();
    });
    for (QCheckBox* cb : {logoTickets_, logoPdf_}) connect(cb, &QCheckBox::toggled, this, &BoutiqueTab::marquerModifie);
    connect(choisirLogo_, &QPushButton::clicked, this, &BoutiqueTab::choisirLogo);
    connect(supprimerLogo_, &QPushButton::clicked, this, &BoutiqueTab::supprimerLogo);
    connect(save_, &QPushButton::clicked, this, &BoutiqueTab::sauvegarderInfo);
}

// Adds to the base behaviour a dot on the information tab, so unsaved changes can still be noticed
// from the accounts tab. The index test covers a user who has no such tab.
void BoutiqueTab::majBouton() {
    OngletConfiguration::majBouton();
    if (onglets_ && indexInfos_ >= 0) onglets_->definirPoint(indexInfos_, modifie_);
}

// Brings the preview and both buttons in line with the logo members, so it must be called after
// any change to them or to the busy flag. It returns at once when the information tab wasn't
// built.
void BoutiqueTab::majLogo() {
    if (!apercu_) return;
    apercu_->definir(logoData_, logoUrl_, logoOccupe_);
    choisirLogo_->setText(aUnLogo() ? QStringLiteral("Changer") : QStringLiteral("Choisir un logo"));
    supprimerLogo_->setVisible(aUnLogo());
    choisirLogo_->setEnabled(!logoOccupe_);
    supprimerLogo_->setEnabled(!logoOccupe_);
}

// Starts from the loaded configuration, so whatever this page doesn't edit is carried over
// unchanged. The texts are trimmed, and a country not chosen becomes an empty string. It needs the
// information tab, as the fields are used unchecked.
ConfigCave BoutiqueTab::configSaisie() const {
    auto t = [this](const char* cle) { return champs_.value(QString::fromLatin1(cle))->texte().trimmed(); };
    return config_.copyWith({
        .nom = t("nom"),
        .adresse = t("adresse"),
        .ville = t("ville"),
        .pays = paysChoisi_.value_or(QString()),
        .telephone = t("telephone"),
        .mobile1 = t("mobile1"),
        .mobile2 = t("mobile2"),
        .mobile3 = t("mobile3"),
        .email = t("email"),
        .siteWeb = t("siteWeb"),
        .devise = devise_,
        .rccm = t("rccm"),
        .ifu = t("ifu"),
        .numAutorisation = t("numAutorisation"),
        .logoUrl = logoUrl_,
        .logoData = logoData_,
        .logoSurTickets = logoTickets_->isChecked(),
        .logoSurPdf = logoPdf_->isChecked(),
    });
}

// Checks the name, address, town and country before anything is written; the other fields may stay
// empty.
void BoutiqueTab::sauvegarderInfo() {
    if (!enregistrable()) return;
    // The results are combined with &= so that every check runs. If the name and the town are both
    // empty, both show their error at once, where && would have stopped at the first.
    bool valide = true;
    for (const char* cle : {"nom", "adresse", "ville"})
        valide &= champs_.value(QString::fromLatin1(cle))->validerRequis();
    valide &= pays_->definirErreur(paysChoisi_ ? QString() : QStringLiteral("Champ requis"));
    if (!valide) return;
    enregistrer(ops_.sauverConfig, QStringLiteral("Informations enregistrées"));
}

void BoutiqueTab::choisirLogo() {
    const QString chemin = dialogues_.fichierAOuvrir(this, QStringLiteral("Choisir un logo"),
                                                     QStringLiteral("Images (*.jpg *.jpeg *.png *.webp)"));
    // An empty path means the dialog was cancelled, and the logo stays as it is.
    if (!chemin.isEmpty()) choisirLogoFichier(chemin);
}

void BoutiqueTab::choisirLogoFichier(const QString& chemin) {
    const QFileInfo info(chemin);
    // The size is checked before the file is read: a huge file is never loaded.
    if (info.size() > ParametresService::kTailleMaxLogo)
        return (void)BarreMessage::erreur(this, QStringLiteral("Fichier trop volumineux (max 2 Mo)"));
    // Read on a worker and bounded: a file that grew meanwhile, or a path on a slow share, never holds
    // the screen.
    tache::lancer(
        this, [chemin] { return fichier_image::lire(chemin, ParametresService::kTailleMaxLogo + 1); },
        [this](tache::Issue<std::optional<QByteArray>> r) {
            // Only a read that gave some bytes goes on. The size is tested again in
            // televerserLogo, because the file may have changed since it was measured.
            if (r.ok() && *r && !(*r)->isEmpty()) televerserLogo(**r);
        });
}

void BoutiqueTab::televerserLogo(const QByteArray& octets) {
    // One logo operation at a time: a second one started before the first has answered is ignored.
    if (logoOccupe_ || octets.isEmpty()) return;
    if (octets.size() > ParametresService::kTailleMaxLogo)
        return (void)BarreMessage::erreur(this, QStringLiteral("Fichier trop volumineux (max 2 Mo)"));
    // Set before majLogo, which reads the flag to show the spinner and disable both buttons.
    logoOccupe_ = true;
    majLogo();
    // The operation runs in the name of the screen, not of this tab, so its answer may come when
    // the tab is gone. The guarded pointer turns null in that case.
    QPointer<BoutiqueTab> garde(this);
    ops_.uploadLogo(octets, [garde](std::optional<QString> base64) {
        if (!garde) return;
        garde->logoOccupe_ = false;
        // The new data replaces the older address as well, so the two can't describe different
        // logos. The page is marked modified. On failure, the previous logo is kept.
        if (base64) {
            garde->logoData_ = *base64;
            garde->logoUrl_.clear();
            garde->modifie_ = true;
        }
        garde->majLogo();
        garde->majBouton();
        if (base64)
            BarreMessage::succes(garde, QStringLiteral("Logo mis à jour"));
        else
            BarreMessage::erreur(garde, QStringLiteral("Échec de l'upload"));
    });
}

void BoutiqueTab::supprimerLogo() {
    if (logoOccupe_) return;
    QPointer<BoutiqueTab> garde(this);
    confirmer(this,
              {QStringLiteral("Supprimer le logo ?"), QStringLiteral("Cette action est irréversible."),
               QStringLiteral("Supprimer")},
              [garde](bool oui) {
                  if (!oui || !garde) return;
                  // The busy flag is raised only after the confirmation, so answering no changes
                  // nothing.
                  garde->logoOccupe_ = true;
                  garde->majLogo();
                  garde->ops_.supprimerLogo([garde](bool ok) {
                      if (!garde) return;
                      garde->logoOccupe_ = false;
                      if (ok) {
                          // Data and address are both cleared; with either one left, the preview
                          // would go on looking for a picture.
                          garde->logoUrl_.clear();
                          garde->logoData_.clear();
                          garde->modifie_ = true;
                      }
                      garde->majLogo();
                      garde->majBouton();
                      if (ok)
                          BarreMessage::succes(garde, QStringLiteral("Logo supprimé"));
                      else
                          BarreMessage::erreur(garde, QStringLiteral("Erreur lors de la suppression"));
                  });
              });
}

// ---------------------------------------------------------------- page

BoutiqueScreen::BoutiqueScreen(DatabaseService& db, const SessionUtilisateur* session, const QString& cle,
                               DialoguesSysteme& dialogues, QWidget* parent)
    : EcranParametres(db, session, cle, glyphes::boutique, QStringLiteral("Boutique"), parent), dialogues_(dialogues) {
    // Loading begins at construction, and the tab doesn't exist until the configuration has been
    // read.
    setObjectName(QStringLiteral("BoutiqueScreen"));
    charger();
}

// Reads the configuration, then prepares the operations and the tab in the callback. A callback
// that needs the screen uses it as the context of its task, while the work sent to the worker
// captures only the service and its arguments.
void BoutiqueScreen::charger() {
    chargerConfig([this](ConfigCave lue) {
        config_ = std::move(lue);
        // Copied into each operation and again into each task, so the work doesn't reach back into
        // the screen for it.
        const ParametresService svc = service();
        using Fini = BoutiqueTab::Fini;
        // Common form of the four bank writes below, which all end in a plain yes or no for the
        // editor.
        auto booleen = [this](auto travail, Fini fini) { pu::executer(this, std::move(travail), fini); };
        BoutiqueTab::Operations ops;
        // Success carries no value, so the callback gets only whether it worked, with the failure
        // text beside it for the user.
        ops.sauverConfig = [this, svc](const ConfigCave& c, BoutiqueTab::FiniSauver fini) {
            tache::lancer(
                this, [svc, c] { return svc.sauvegarderConfig(c); },
                [fini](tache::Issue<std::monostate> r) { fini(r.ok(), tache::texteEchec(r, QString())); });
        };
        // The optional is empty when the task failed, and that is how televerserLogo tells a
        // failure from a result.
        ops.uploadLogo = [this, svc](const QByteArray& octets, std::function<void(std::optional<QString>)> fini) {
            tache::lancer(
                this, [svc, octets] { return svc.uploadLogo(octets); },
                [fini](tache::Issue<QString> res) { fini(res.valeur); });
        };
        // Removal is a write of its own, followed by a fresh read meant for config_ and the tab.
        // The members are looked up when the operation runs, by which time onglet_ has been set;
        // at this point it has not.
        ops.supprimerLogo = [this, svc](Fini fini) {
            pu::ecrireEtRelire(
                this, [svc] { return svc.supprimerLogo(); }, [svc] { return svc.getConfig(); },
                pu::relireDans(config_, onglet_), fini);
        };
        // The whole outcome is passed on, not just the list, so the editor can tell a failed read
        // from a shop without banks.
        ops.getBanques = [this, svc](std::function<void(tache::Issue<QList<Banque>>)> fini) {
            tache::lancer(
                this, [svc] { return svc.getBanques(); }, std::move(fini));
        };
        ops.getComptes = [this, svc](std::function<void(tache::Issue<QList<CompteBancaire>>)> fini) {
            tache::lancer(
                this, [svc] { return svc.getComptesBancaires(); }, std::move(fini));
        };
        ops.sauverBanque = [booleen, svc](const Banque& b, Fini fini) {
            booleen([svc, b] { return svc.sauvegarderBanque(b); }, fini);
        };
        ops.supprimerBanque = [booleen, svc](qint64 id, Fini fini) {
            booleen([svc, id] { return svc.supprimerBanque(id); }, fini);
        };
        ops.sauverCompte = [booleen, svc](const CompteBancaire& c, Fini fini) {
            booleen([svc, c] { return svc.sauvegarderCompteBancaire(c); }, fini);
        };
        ops.supprimerCompte = [booleen, svc](qint64 id, Fini fini) {
            booleen([svc, id] { return svc.supprimerCompteBancaire(id); }, fini);
        };
        // Must come after every operation is filled in: the tab's constructor may already load the
        // banks, and calling an empty std::function throws.
        onglet_ = new BoutiqueTab(session(), *config_, ops, dialogues_);
        montrerContenu(onglet_);
    });
}
