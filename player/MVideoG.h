// The OpenGL video surface ("vgpu" on). It receives the decoder's planar YUV 4:2:0 pictures
// at their coded size, uploads the three planes as single-channel textures and lets a
// fragment shader convert to RGB (rounded BT.601 limited range) while the GPU stretches the
// picture over the whole widget. The player screen gives the widget the video's aspect ratio.
// No picture is converted or scaled on the CPU in the normal case: each costs three texture
// uploads and one draw, and Paint only schedules the redraw.
//
// Pictures in other layouts:
// - "yuvj420p" has the same planes as "yuv420p" and is drawn as it is, through the same
//   limited-range conversion (full-range pictures come out with slightly more contrast).
// - Any other format FFmpeg's scaler reads (e.g. "nv12", 4:2:2/4:4:4, 10-bit, or "rgb32"
//   pictures that arrive because "vgpu" was switched off since this surface was created) is
//   converted to "yuv420p" on the CPU when it arrives, at the same size, and then drawn.
// - Pictures the scaler cannot read (hardware surfaces, empty or malformed frames) are
//   dropped at once: the surface shows its cleared colour, and no plane is read.
#pragma once

#include "player/MVideo.h"

#include <QMetaObject>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <QString>

#include <memory>

class QOpenGLShaderProgram;
struct SwsContext;

class MVideoG : public MVideo, public QOpenGLWidget, protected QOpenGLFunctions {
public:
    explicit MVideoG(QWidget* parent = nullptr);
    ~MVideoG() override;

    void Size(QPoint const& pos, QSize const& size) override;
    void Show(int width, int height) override;
    // Keeps the picture and schedules a redraw.
    void Paint(AVFrame* frame) override;

    // The shader texts. The fragment shader starts with a default float precision on
    // OpenGL ES, where it is required: "vquality" 3 → lowp, 2 → mediump, else highp.
    // Desktop GLSL gets none.
    static QString VertexShader();
    static QString FragmentShader(bool es, int quality);

protected:
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;

private:
    struct ScalerFree {
        void operator()(SwsContext* s) const;
    };

    // Turns an arriving picture into one paintGL can upload, or null (see the header).
    Av::Frame Planar(AVFrame* in);
    // Frees the GL objects while their context can still be made current.
    void Release();

    std::unique_ptr<QOpenGLShaderProgram> program;
    GLuint textures[3] = {0, 0, 0};   // Y, U, V on texture units 0, 1, 2
    std::unique_ptr<SwsContext, ScalerFree> scaler;   // only for pictures that need converting
    QMetaObject::Connection contextGone;
};
