/*
 * Turns three installation settings, the phone number, the mail address and the web site, into
 * four entries and shows each as a panel to tap. An entry carries its display text and a link,
 * left empty when the setting gives none that can be opened. A tap runs the panel's callback,
 * which hands the entry's index back to the screen, and the screen opens the link or shows an
 * error bar. Entries, pictograms, tints and panels are matched by position, so their order must
 * agree. The settings are read once, when the screen is built.
 */
#include "screens/aide/contact_screen.h"

#include "core/widgets/barre_message.h"
#include "core/widgets/pictogramme.h"
#include "platform/installation.h"
#include "screens/aide/composants_aide.h"
#include "screens/shared/widgets/mise_en_page.h"
#include "services/aide/verification_version.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Keeps the ASCII digits alone, so "+12 (34) 5" gives "12345"; digits of other scripts are dropped
// too. Text without a digit gives an empty string, which entreesContact takes as "no link".
QString chiffresSeuls(const QString& s) {
    QString r;
    for (QChar c : s)
        if (c >= u'0' && c <= u'9') r += c;
    return r;
}

// One tappable entry: the entry's colour faintly behind, its pictogram in a tinted square.
class PanneauContact : public ZoneCliquable {
public:
    PanneauContact(const EntreeContact& e, icones::Glyphe g, QColor couleur, QWidget* parent)
        : ZoneCliquable(parent), couleur_(couleur) {
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(e.libelle);
        auto* h = new QHBoxLayout(this);
        h->setContentsMargins(14, 12, 14, 12);
        h->setSpacing(14);
        auto* carre = new CarrePictogramme(g, couleur, this);
        h->addWidget(carre);
        auto* v = new QVBoxLayout;
        v->setSpacing(2);
        v->addWidget(new Libelle(e.libelle, 14, 600, aide::texte, this));
        v->addWidget(new Libelle(e.valeur, 12, 400, aide::texteDiscret, this));
        v->addWidget(new Libelle(
            e.legende, 11, 400, [] { return aide::alpha(aide::texteDiscret(), 70); }, this));
        h->addLayout(v, 1);
        h->addWidget(new Pictogramme(icones::chevronDroit, 20, aide::bordure, this));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // couleur_ keeps the raw accent and the readable shade is worked out at each paint, so a
        // repaint after a theme change picks up the right one.
        const QColor c = miseenpage::lisible(couleur_);
        p.setPen(QPen(aide::alpha(c, 20), 1));
        p.setBrush(aide::alpha(c, 6));
        // The inset of half the pen's width keeps the border inside the widget: at a width of 100
        // the stroke's centre runs from 0.5 to 99.5 and its edges touch 0 and 100 without being
        // cut.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }

private:
    class CarrePictogramme : public QWidget {
    public:
        CarrePictogramme(icones::Glyphe g, QColor c, QWidget* parent) : QWidget(parent), c_(c) {
            // 40 less a margin of 10 on both sides leaves exactly the 20 of the pictogram.
            setFixedSize(40, 40);
            auto* l = new QHBoxLayout(this);
            l->setContentsMargins(10, 10, 10, 10);
            // The dark accents (the e-mail's navy) are lightened on the dark panel.
            l->addWidget(new Pictogramme(
                g, 20, [c] { return miseenpage::lisible(c); }, this));
        }

    protected:
        void paintEvent(QPaintEvent*) override {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(aide::alpha(miseenpage::lisible(c_), 12));
            p.drawRoundedRect(QRectF(rect()), 10, 10);
        }

    private:
        QColor c_;
    };

    QColor couleur_;
};

}  // namespace

QList<EntreeContact> entreesContact() {
    const QString tel = installation::valeur(QStringLiteral("support_telephone")).trimmed();
    const QString mail = installation::valeur(QStringLiteral("support_email")).trimmed();
    const QString site = installation::valeur(QStringLiteral("support_site")).trimmed();
    // Shared by the messaging and call links. The "+" goes with the other signs and the call link
    // puts it back, so the setting has to hold the country code: "+12 345" becomes "12345", then
    // "tel:+12345".
    const QString num = chiffresSeuls(tel);
    QString siteAffiche = site;
    // Works on a copy: the scheme and one closing slash are cut for display, while the link keeps
    // the site as it was set.
    siteAffiche.remove(QRegularExpression(QStringLiteral("^[a-zA-Z]+://")))
        .remove(QRegularExpression(QStringLiteral("/$")));
    const QString nonConfigure = QStringLiteral("Non configuré");
    // A value that would change what the link does (a mail address with "?" or spaces, a site that is
    // not https) gives no link: the tap then reports that nothing could open it.
    const bool mailSur = !mail.isEmpty() && mail.contains(QLatin1Char('@')) &&
                         !mail.contains(QRegularExpression(QStringLiteral("[\\s?&/:;,<>]")));
    // A missing setting still yields its entry, with "Non configuré" and no link, so the list has
    // four items whatever the installation holds.
    return {
        {QStringLiteral("WhatsApp"), tel.isEmpty() ? nonConfigure : tel, QStringLiteral("Messagerie instantanée"),
         num.isEmpty() ? QString() : QStringLiteral("https://wa.me/") + num, QStringLiteral("WhatsApp")},
        {QStringLiteral("Email"), mail.isEmpty() ? nonConfigure : mail, QStringLiteral("Réponse sous 24h"),
         mailSur ? QStringLiteral("mailto:") + mail : QString(), QStringLiteral("Email")},
        {QStringLiteral("Appel direct"), tel.isEmpty() ? nonConfigure : tel, QStringLiteral("Lun – Sam · 8h – 18h"),
         num.isEmpty() ? QString() : QStringLiteral("tel:+") + num, QStringLiteral("téléphone")},
        {QStringLiteral("Site web"), site.isEmpty() ? nonConfigure : siteAffiche,
         QStringLiteral("Documentation & ressources"), adresseHttps(site) ? site : QString(),
         QStringLiteral("Site web")},
    };
}

ContactScreen::ContactScreen(const QString& cle, QWidget* parent) : QWidget(parent), entrees_(entreesContact()) {
    setProperty("cle", cle);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(new TitreBarAide(icones::support, QStringLiteral("Nous contacter"), RoleCouleur::sarcelle, this));
    auto* colonne = new QWidget;
    auto* c = new QVBoxLayout(colonne);
    c->setContentsMargins(0, 20, 0, 20);
    c->setSpacing(10);
    auto* intro =
        new Libelle(QStringLiteral("Une question, un problème technique ?"), 13, 400, aide::texteDiscret, colonne);
    c->addWidget(intro);
    // Read with the index of entrees_ in the loop below: a fifth entry needs a fifth item both
    // here and in teintes, or the loop reads past their ends.
    const icones::Glyphe glyphes[] = {icones::discussion, icones::courriel, icones::appel, icones::globe};
    // The messaging service's own green first: it is the service's colour, not the theme's.
    const QColor teintes[] = {QColor(0x25, 0xD3, 0x66), AppTheme::couleur(RoleCouleur::marine),
                              AppTheme::couleur(RoleCouleur::vert), AppTheme::couleur(RoleCouleur::violet)};
    for (int i = 0; i < entrees_.size(); ++i) {
        auto* p = new PanneauContact(entrees_[i], glyphes[i], teintes[i], colonne);
        // The callback holds the index and not the entry, so a tap goes through the same checks as
        // a direct call of activer.
        p->basculer = [this, i] { activer(i); };
        panneaux_ << p;
        c->addWidget(p);
    }
    c->addStretch(1);
    auto* page = new QWidget;
    auto* pv = new QVBoxLayout(page);
    pv->setContentsMargins(20, 0, 20, 0);
    pv->addWidget(miseenpage::centrer(colonne, 600, page));
    v->addWidget(miseenpage::zoneDefilante(page, this), 1);
}

// An index out of range returns false without a message. An empty link skips ouvrirLien and goes
// straight to the error bar, which uses nomEchec because it can differ from the label: "Appel
// direct" fails as "téléphone".
bool ContactScreen::activer(int index) {
    if (index < 0 || index >= entrees_.size()) return false;
    const EntreeContact& e = entrees_[index];
    if (!e.lien.isEmpty() && aide::ouvrirLien(e.lien)) return true;
    BarreMessage::erreur(this, QStringLiteral("Impossible d'ouvrir ") + e.nomEchec);
    return false;
}

// value() gives a null pointer for an index out of range, so the caller has to test the result.
QWidget* ContactScreen::entree(int index) const { return panneaux_.value(index); }

void ContactScreen::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), aide::fondPage()); }
