#pragma once

#include "widgets/page.h"

#include <QSizeF>
#include <qcoro/qcorotask.h>

class QLabel;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace veyra {

class BusyIndicator;
class FilledButton;
class IconButton;
class OutlinedTextField;
class TextButton;

// What the window shows while nobody is signed in: the account and the password, prefilled
// from the last successful login, handed to the authentication service. It never navigates by
// itself; a successful login makes the root page show the signed-in shell.
class LoginPage : public Page {
    Q_OBJECT

public:
    explicit LoginPage(QWidget* parent = nullptr);

    // The logo's shown size for a window `windowWidth` logical pixels wide at the device pixel
    // ratio `ratio`: the 1024 × 512 picture pixel for pixel, narrowed to the column if needed.
    static QSizeF logoSizeFor(double windowWidth, double ratio);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    friend class LoginPageTest;

    void _loadSavedCredentials();
    QCoro::Task<> _submit();
    void _showError(const QString& message);
    // The height of the spacer above the logo, from the height the column has and the logo's.
    static double _topPaddingFor(double availableHeight, double logoHeight);

    void _rebuild();
    void _rebuildLogo();
    void _placeCorners();
    QWidget* _buildCard();

    bool _busy = false;
    bool _passwordHidden = true;
    bool _logoReady = false;
    bool _focusedOnce = false;

    QScrollArea* _scroll;
    QWidget* _spacer;
    QStackedWidget* _logo;
    QLabel* _logoImage;
    BusyIndicator* _logoPlaceholder;
    QWidget* _logoMissing;
    // What the logo was last decoded for: its logical size and the pixel ratio.
    QSizeF _decodedLogoSize;
    double _decodedLogoRatio = 0;
    OutlinedTextField* _account;
    OutlinedTextField* _password;
    IconButton* _eye;
    FilledButton* _loginButton;
    QLabel* _version;
    TextButton* _publish;
};

} // namespace veyra
