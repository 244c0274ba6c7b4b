#include "player/MVideoG.h"

#include "core/Configs.h"
#include "core/Globals.h"

#include <QOpenGLContext>
#include <QOpenGLShaderProgram>

extern "C" {
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <cstdlib>

#ifndef GL_UNPACK_ROW_LENGTH
#define GL_UNPACK_ROW_LENGTH 0x0CF2   // missing from the OpenGL ES 2 headers
#endif

namespace {
// A strip over the whole viewport; texture row 0 (the picture's first line) at the top.
const GLfloat positions[8] = {-1, -1, 1, -1, -1, 1, 1, 1};
const GLfloat texCoords[8] = {0, 1, 1, 1, 0, 0, 1, 0};
const char* const samplers[3] = {"tY", "tU", "tV"};

// Whether paintGL can upload the frame as 8-bit 4:2:0 planes without leaving them.
bool Uploadable(const AVFrame* f)
{
    if (f->format != AV_PIX_FMT_YUV420P && f->format != AV_PIX_FMT_YUVJ420P)
        return false;
    const int half = f->width / 2;
    return f->width > 0 && f->height > 0 && f->data[0] && f->data[1] && f->data[2] &&
           f->linesize[0] >= f->width && f->linesize[1] >= half && f->linesize[2] >= half;
}
}

void MVideoG::ScalerFree::operator()(SwsContext* s) const
{
    sws_freeContext(s);
}

MVideoG::MVideoG(QWidget* parent) : QOpenGLWidget(parent)
{
    // paintGL covers every pixel; the toolkit need not clear or blend beneath it.
    setAutoFillBackground(false);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

MVideoG::~MVideoG()
{
    // The widget's base destroys the context later; by then this part is gone.
    QObject::disconnect(contextGone);
    Release();
}

QString MVideoG::VertexShader()
{
    return QStringLiteral("attribute vec4 vIn;attribute vec2 tIn;varying vec2 tOut;"
                          "void main(void) {gl_Position = vIn;tOut = tIn;}");
}

QString MVideoG::FragmentShader(bool es, int quality)
{
    QString precision;
    if (es) {
        const char* p = quality == 3 ? "lowp" : quality == 2 ? "mediump" : "highp";
        precision = QStringLiteral("precision %1 float;").arg(QLatin1String(p));
    }
    // GLSL fills matrices column by column: R = 1.2 Y' + 1.6 V', G = 1.2 Y' - 0.40 U' -
    // 0.80 V', B = 1.2 Y' + 2.00 U', with Y' = Y - 0.07 and U', V' centred on 0.5.
    return precision +
           QStringLiteral("varying vec2 tOut;uniform sampler2D tY;uniform sampler2D tU;"
                          "uniform sampler2D tV;void main(void) {vec3 yuv; vec3 rgb;"
                          "yuv.x = texture2D(tY, tOut).r - 0.07;"
                          "yuv.y = texture2D(tU, tOut).r - 0.5;"
                          "yuv.z = texture2D(tV, tOut).r - 0.5;"
                          "rgb = mat3(1.2,\t1.2,\t1.2,\t0,\t-0.40,\t2.00,\t1.6,\t-0.80,\t0) * yuv;"
                          "gl_FragColor = vec4(rgb, 1);}");
}

void MVideoG::Size(QPoint const& pos, QSize const& size)
{
    move(pos);
    setFixedSize(size);
}

void MVideoG::Show(int width, int /*height*/)
{
    if (width <= 0) {
        hide();
        return;
    }
    show();
    Paint(nullptr);
}

void MVideoG::Paint(AVFrame* next)
{
    frame = Planar(next);
    update();
}

Av::Frame MVideoG::Planar(AVFrame* in)
{
    Av::Frame src(in);
    if (!src || Uploadable(src.get()))
        return src;
    const int w = src->width;
    const int h = src->height;
    const auto format = static_cast<AVPixelFormat>(src->format);
    if (w <= 0 || h <= 0 || !sws_isSupportedInput(format))
        return nullptr;
    // The scaler trusts the line sizes: every plane the format has must be there and hold a
    // full row (hardware surfaces have no such planes and fail here too).
    int minimum[4];
    if (av_image_fill_linesizes(minimum, format, w) < 0)
        return nullptr;
    for (int i = 0; i < 4; ++i)
        if (minimum[i] > 0 && (!src->data[i] || std::abs(src->linesize[i]) < minimum[i]))
            return nullptr;
    // The cached context is freed by FFmpeg when it cannot be reused, also on failure.
    scaler.reset(sws_getCachedContext(scaler.release(), w, h, format, w, h, AV_PIX_FMT_YUV420P,
                                      SWS_BILINEAR, nullptr, nullptr, nullptr));
    if (!scaler)
        return nullptr;
    Av::Frame out(av_frame_alloc());
    if (!out)
        return nullptr;
    out->format = AV_PIX_FMT_YUV420P;
    out->width = w;
    out->height = h;
    if (av_frame_get_buffer(out.get(), 0) < 0 || av_frame_copy_props(out.get(), src.get()) < 0)
        return nullptr;
    if (sws_scale(scaler.get(), src->data, src->linesize, 0, h, out->data, out->linesize) != h)
        return nullptr;
    return out;
}

void MVideoG::initializeGL()
{
    initializeOpenGLFunctions();
    glEnable(GL_DEPTH_TEST);

    program = std::make_unique<QOpenGLShaderProgram>();
    program->addShaderFromSourceCode(QOpenGLShader::Vertex, VertexShader());
    program->addShaderFromSourceCode(QOpenGLShader::Fragment,
                                     FragmentShader(context()->isOpenGLES(), CONFS->vquality));
    program->bindAttributeLocation("vIn", 0);
    program->bindAttributeLocation("tIn", 1);
    // A program that fails to link leaves the surface at its cleared colour (paintGL).
    program->link();
    program->bind();

    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, positions);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 0, texCoords);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);

    glGenTextures(3, textures);
    for (int i = 0; i < 3; ++i) {
        glActiveTexture(GL_TEXTURE0 + i);
        glBindTexture(GL_TEXTURE_2D, textures[i]);
        program->setUniformValue(samplers[i], i);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    glClearColor(0, 0, 0, 0);

    // Moving the widget to another window replaces its context: free the objects of the
    // old one; initializeGL runs again for the new one.
    contextGone =
        connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, [this] { Release(); });
}

void MVideoG::resizeGL(int w, int h)
{
    glViewport(0, 0, w, h == 0 ? 1 : h);
}

void MVideoG::paintGL()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!frame || !program || !program->isLinked())
        return;
    const int w = frame->width;
    const int h = frame->height;
    const int widths[3] = {w, w / 2, w / 2};
    const int heights[3] = {h, h / 2, h / 2};
    program->bind();
    // Rows are as long as the frame's line size says; padded line sizes need no alignment.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (int i = 0; i < 3; ++i) {
        // Bound again each time: the toolkit creates the widget's framebuffer after
        // initializeGL, and again on every resize, binding its texture on the active unit.
        glActiveTexture(GL_TEXTURE0 + i);
        glBindTexture(GL_TEXTURE_2D, textures[i]);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, frame->linesize[i]);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE, widths[i], heights[i], 0, GL_LUMINANCE,
                     GL_UNSIGNED_BYTE, frame->data[i]);
    }
    // Leave the unpack state as the toolkit expects it for its own uploads on this context.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

void MVideoG::Release()
{
    if (!program)
        return;
    makeCurrent();
    glDeleteTextures(3, textures);
    textures[0] = textures[1] = textures[2] = 0;
    program.reset();
    doneCurrent();
}
