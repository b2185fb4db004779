#pragma once
// What the application's modal overlays (the centred dialog, the bottom sheet) share: they cover the
// calling window with a dimmed backdrop and follow its size, keep Tab inside their surface, close once
// (a tap on the backdrop or Escape while `fermableDehors` holds, or `fermer`), hand the keyboard back
// to the widget that had it and delete themselves. Callers keep a QPointer and react to `ferme`.

#include <QList>
#include <QPointer>
#include <QWidget>

class CoucheModale : public QWidget {
    Q_OBJECT
public:
    ~CoucheModale() override;

    void definirFermableDehors(bool oui) { fermableDehors_ = oui; }

    void ouvrir();
    // Closes (once) with a result, then deletes itself.
    void fermer(int resultat = 0);
    bool estFerme() const { return ferme_; }

Q_SIGNALS:
    void ferme(int resultat);

protected:
    // The overlay covers contexte->window(); the subclass builds its surface and hands it over.
    explicit CoucheModale(QWidget* contexte);
    void definirSurface(QWidget* surface) { surface_ = surface; }
    // Sizes and moves the surface once the overlay covers the window again.
    virtual void placerSurface() = 0;
    void placer();

    // The overlays of one kind open over a window, topmost first.
    template <class T>
    static QList<T*> ouvertesDe(QWidget* fenetre) {
        QList<T*> r;
        if (!fenetre) return r;
        for (auto* c : fenetre->findChildren<T*>(QString(), Qt::FindDirectChildrenOnly))
            if (!c->estFerme()) r.prepend(c);
        return r;
    }

    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    bool focusNextPrevChild(bool suivant) override;

private:
    QList<QWidget*> chaineFocus() const;

    QWidget* surface_ = nullptr;
    bool fermableDehors_ = true;
    bool ferme_ = false;
    QPointer<QWidget> focusAvant_;
};
