/*
 * Fills a table of OpenGL entry points through a loader supplied by the caller, and builds the
 * renderer's shader programs and texture uploads on top of it. Load must succeed before anything
 * else is called, because the other methods go through the loaded pointers without checking them.
 * Those methods also act on the current GL context, and the upload on whichever 2D texture is
 * bound there. Failures to load, compile or link come back as a false or 0 result with a message
 * in the caller's string.
 */
#include "engine/render/GlFunctions.h"

#include "engine/render/Texture.h"

namespace engine {
namespace {

// F is deduced from the slot, so each address is cast to exactly the type its member declares.
// `error` is written only on failure.
template <class F>
bool Entry(GlLoader loader, const char* name, F& slot, std::string& error) {
  slot = reinterpret_cast<F>(loader(name));
  if (slot == nullptr) {
    error = std::string("OpenGL function missing: ") + name;
    return false;
  }
  return true;
}

}  // namespace

// The && stops at the first failure, so `error` names that function and the later slots keep their
// old value, null in a fresh table. A newly added member needs its own line here, or it stays null
// and calling it crashes.
bool GlFunctions::Load(GlLoader loader, std::string& error) {
  bool ok = true;
  ok = ok && Entry(loader, "glGetError", GetError, error);
  ok = ok && Entry(loader, "glGetString", GetString, error);
  ok = ok && Entry(loader, "glViewport", Viewport, error);
  ok = ok && Entry(loader, "glScissor", Scissor, error);
  ok = ok && Entry(loader, "glClearColor", ClearColor, error);
  ok = ok && Entry(loader, "glClear", Clear, error);
  ok = ok && Entry(loader, "glEnable", Enable, error);
  ok = ok && Entry(loader, "glDisable", Disable, error);
  ok = ok && Entry(loader, "glDepthMask", DepthMask, error);
  ok = ok && Entry(loader, "glPolygonOffset", PolygonOffset, error);
  ok = ok && Entry(loader, "glDepthFunc", DepthFunc, error);
  ok = ok && Entry(loader, "glBlendFunc", BlendFunc, error);
  ok = ok && Entry(loader, "glCullFace", CullFace, error);
  ok = ok && Entry(loader, "glFrontFace", FrontFace, error);
  ok = ok && Entry(loader, "glReadPixels", ReadPixels, error);
  ok = ok && Entry(loader, "glReadBuffer", ReadBuffer, error);
  ok = ok && Entry(loader, "glPixelStorei", PixelStorei, error);
  ok = ok && Entry(loader, "glFinish", Finish, error);
  ok = ok && Entry(loader, "glCreateShader", CreateShader, error);
  ok = ok && Entry(loader, "glShaderSource", ShaderSource, error);
  ok = ok && Entry(loader, "glCompileShader", CompileShader, error);
  ok = ok && Entry(loader, "glGetShaderiv", GetShaderiv, error);
  ok = ok && Entry(loader, "glGetShaderInfoLog", GetShaderInfoLog, error);
  ok = ok && Entry(loader, "glDeleteShader", DeleteShader, error);
  ok = ok && Entry(loader, "glCreateProgram", CreateProgram, error);
  ok = ok && Entry(loader, "glAttachShader", AttachShader, error);
  ok = ok && Entry(loader, "glBindAttribLocation", BindAttribLocation, error);
  ok = ok && Entry(loader, "glLinkProgram", LinkProgram, error);
  ok = ok && Entry(loader, "glGetProgramiv", GetProgramiv, error);
  ok = ok && Entry(loader, "glGetProgramInfoLog", GetProgramInfoLog, error);
  ok = ok && Entry(loader, "glDeleteProgram", DeleteProgram, error);
  ok = ok && Entry(loader, "glUseProgram", UseProgram, error);
  ok = ok && Entry(loader, "glGetUniformLocation", GetUniformLocation, error);
  ok = ok && Entry(loader, "glUniformMatrix4fv", UniformMatrix4fv, error);
  ok = ok && Entry(loader, "glUniformMatrix3fv", UniformMatrix3fv, error);
  ok = ok && Entry(loader, "glUniform4fv", Uniform4fv, error);
  ok = ok && Entry(loader, "glUniform3fv", Uniform3fv, error);
  ok = ok && Entry(loader, "glUniform1f", Uniform1f, error);
  ok = ok && Entry(loader, "glUniform1i", Uniform1i, error);
  ok = ok && Entry(loader, "glGenVertexArrays", GenVertexArrays, error);
  ok = ok && Entry(loader, "glBindVertexArray", BindVertexArray, error);
  ok = ok && Entry(loader, "glDeleteVertexArrays", DeleteVertexArrays, error);
  ok = ok && Entry(loader, "glGenBuffers", GenBuffers, error);
  ok = ok && Entry(loader, "glBindBuffer", BindBuffer, error);
  ok = ok && Entry(loader, "glBufferData", BufferData, error);
  ok = ok && Entry(loader, "glDeleteBuffers", DeleteBuffers, error);
  ok = ok && Entry(loader, "glVertexAttribPointer", VertexAttribPointer, error);
  ok = ok && Entry(loader, "glEnableVertexAttribArray", EnableVertexAttribArray, error);
  ok = ok && Entry(loader, "glVertexAttribDivisor", VertexAttribDivisor, error);
  ok = ok && Entry(loader, "glDrawElements", DrawElements, error);
  ok = ok && Entry(loader, "glDrawElementsInstanced", DrawElementsInstanced, error);
  ok = ok && Entry(loader, "glGenTextures", GenTextures, error);
  ok = ok && Entry(loader, "glBindTexture", BindTexture, error);
  ok = ok && Entry(loader, "glTexImage2D", TexImage2D, error);
  ok = ok && Entry(loader, "glTexParameteri", TexParameteri, error);
  ok = ok && Entry(loader, "glDeleteTextures", DeleteTextures, error);
  ok = ok && Entry(loader, "glActiveTexture", ActiveTexture, error);
  ok = ok && Entry(loader, "glGenerateMipmap", GenerateMipmap, error);
  return ok;
}

namespace {

// Returns a shader the caller must delete, or 0, which GL never uses as a shader's name.
GLuint CompileStage(const GlFunctions& gl, GLenum type, const char* source, std::string& error) {
  const GLuint shader = gl.CreateShader(type);
  // A null length array tells GL that the source ends at its terminating zero.
  gl.ShaderSource(shader, 1, &source, nullptr);
  gl.CompileShader(shader);
  // Starts as failed, so a query that GL rejects, such as one on a shader that could not be
  // created, also takes the error path.
  GLint ok = 0;
  gl.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok != 0) {
    return shader;
  }
  // Longer logs are cut to fit, terminator included; the zero fill leaves an empty string if the
  // driver writes nothing.
  char log[1024] = {};
  gl.GetShaderInfoLog(shader, sizeof log, nullptr, log);
  error = std::string("shader did not compile: ") + log;
  gl.DeleteShader(shader);
  return 0;
}

}  // namespace

// The caller owns the returned program and frees it with DeleteProgram. On every failing path the
// objects made so far are deleted first.
GLuint GlFunctions::BuildProgram(const char* vertexSource, const char* fragmentSource,
                                 std::string& error) const {
  const GLuint vs = CompileStage(*this, GL_VERTEX_SHADER, vertexSource, error);
  if (vs == 0) {
    return 0;
  }
  const GLuint fs = CompileStage(*this, GL_FRAGMENT_SHADER, fragmentSource, error);
  if (fs == 0) {
    // The vertex stage has already compiled and would leak here.
    DeleteShader(vs);
    return 0;
  }
  const GLuint program = CreateProgram();
  AttachShader(program, vs);
  AttachShader(program, fs);
  // No attribute locations are bound before linking, so they come from layout qualifiers in the
  // vertex source or are picked by the driver.
  LinkProgram(program);
  // Deleting an attached shader only marks it; GL frees it along with the program. Doing so before
  // the status check covers both outcomes.
  DeleteShader(vs);
  DeleteShader(fs);
  GLint ok = 0;
  GetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok == 0) {
    char log[1024] = {};
    GetProgramInfoLog(program, sizeof log, nullptr, log);
    error = std::string("shader did not link: ") + log;
    DeleteProgram(program);
    return 0;
  }
  return program;
}

// Works on a copy, as `image` is const and GL takes the first row as the bottom one.
void GlFunctions::UploadBitmap(const Bitmap& image) const {
  Bitmap flipped = image;
  flipped.FlipVertically();
  // Rows are packed without padding. Under an alignment of 8, for example, GL would read a 3 pixel
  // row of 12 bytes as 16 and skew the picture. The setting stays in the context afterwards.
  PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // GL copies the pixels during the call, so the flipped copy may go at return. Only level 0 is
  // filled; a texture sampled with mipmaps needs GenerateMipmap afterwards.
  TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, flipped.width, flipped.height, 0, GL_RGBA,
             GL_UNSIGNED_BYTE, flipped.pixels.data());
}

}  // namespace engine
