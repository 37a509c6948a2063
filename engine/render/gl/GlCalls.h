// Private to engine/render (and the render benchmark's plain GL program): the GL API with a
// count of the calls made through it. Every entry point the renderer uses is routed through a
// macro that adds one to a plain counter before the real call, so the figures are always there
// (an increment per call, no branch, no indirection) and nothing has to be switched on to read
// them. Calls made from files that include <GLES3/gl3.h> directly are not counted.
#pragma once

#include <GLES3/gl3.h>

#include <cstdint>

namespace engine::gl {

/// Calls into GL since the program started; take a copy before and after what is measured.
struct CallCounts {
    // Includes the three kinds below, so they are subsets of this figure and must not be added to
    // it.
    uint64_t calls = 0;    // every counted entry point
    uint64_t draws = 0;    // glDraw*
    uint64_t uploads = 0;  // glBufferData / glBufferSubData
    uint64_t flushes = 0;  // glFlush / glFinish

    // Sums field by field, for adding up several measured stretches. The braces fill the fields by
    // position, so a new field must go in the same place here, in operator- and in the
    // declaration.
    friend CallCounts operator+(const CallCounts& a, const CallCounts& b) {
        return {a.calls + b.calls, a.draws + b.draws, a.uploads + b.uploads, a.flushes + b.flushes};
    }
    // Later copy minus earlier copy: 150 calls and 14 draws less 120 and 10 gives 30 and 4. The
    // other way round the unsigned fields would wrap to huge values.
    friend CallCounts operator-(const CallCounts& a, const CallCounts& b) {
        return {a.calls - b.calls, a.draws - b.draws, a.uploads - b.uploads, a.flushes - b.flushes};
    }
};

// Being inline, this is one object shared by every source file that includes the header. The
// increments are not synchronised, so the counts rely on GL being called from one thread at a
// time.
inline CallCounts g_callCounts;

// The macro below pastes its first argument onto "Count", so the names of these four functions
// have to match the kinds used in the list: Call, Draw, Upload and Flush.
inline void CountCall() {
    ++g_callCounts.calls;
}
// Raises the total as well, which keeps draws within calls; uploads and flushes work the same way.
inline void CountDraw() {
    ++g_callCounts.calls;
    ++g_callCounts.draws;
}
inline void CountUpload() {
    ++g_callCounts.calls;
    ++g_callCounts.uploads;
}
inline void CountFlush() {
    ++g_callCounts.calls;
    ++g_callCounts.flushes;
}

/// The counts so far.
inline const CallCounts& Calls() {
    return g_callCounts;
}

}  // namespace engine::gl

// A macro never expands inside its own expansion, so the `fn(...)` below is the real entry point.
#define GR_GL_COUNTED(kind, fn, ...) (::engine::gl::Count##kind(), fn(__VA_ARGS__))
// These names must be defined after gl3.h is included, or the header's own declarations would be
// rewritten. glActiveTexture(GL_TEXTURE0) becomes a CountCall(), a comma and the real call. An
// entry point missing from this list still works but goes uncounted.
#define glActiveTexture(...) GR_GL_COUNTED(Call, glActiveTexture, __VA_ARGS__)
#define glAttachShader(...) GR_GL_COUNTED(Call, glAttachShader, __VA_ARGS__)
#define glBindBuffer(...) GR_GL_COUNTED(Call, glBindBuffer, __VA_ARGS__)
#define glBindFramebuffer(...) GR_GL_COUNTED(Call, glBindFramebuffer, __VA_ARGS__)
#define glBindRenderbuffer(...) GR_GL_COUNTED(Call, glBindRenderbuffer, __VA_ARGS__)
#define glBindTexture(...) GR_GL_COUNTED(Call, glBindTexture, __VA_ARGS__)
#define glBindVertexArray(...) GR_GL_COUNTED(Call, glBindVertexArray, __VA_ARGS__)
#define glBlendFuncSeparate(...) GR_GL_COUNTED(Call, glBlendFuncSeparate, __VA_ARGS__)
// Copies pixels without counting as a draw, since draws covers the glDraw* functions alone;
// glClear is treated likewise.
#define glBlitFramebuffer(...) GR_GL_COUNTED(Call, glBlitFramebuffer, __VA_ARGS__)
// Counts as an upload even when it is given a null pointer and merely reserves storage.
#define glBufferData(...) GR_GL_COUNTED(Upload, glBufferData, __VA_ARGS__)
#define glBufferSubData(...) GR_GL_COUNTED(Upload, glBufferSubData, __VA_ARGS__)
// The comma operator yields its right-hand side, so the status still comes back to the caller and
// the macro can stand inside a condition.
#define glCheckFramebufferStatus(...) GR_GL_COUNTED(Call, glCheckFramebufferStatus, __VA_ARGS__)
#define glClear(...) GR_GL_COUNTED(Call, glClear, __VA_ARGS__)
#define glClearColor(...) GR_GL_COUNTED(Call, glClearColor, __VA_ARGS__)
#define glColorMask(...) GR_GL_COUNTED(Call, glColorMask, __VA_ARGS__)
#define glCompileShader(...) GR_GL_COUNTED(Call, glCompileShader, __VA_ARGS__)
// Takes no arguments: __VA_ARGS__ is then empty and the expansion ends in a plain
// glCreateProgram().
#define glCreateProgram(...) GR_GL_COUNTED(Call, glCreateProgram, __VA_ARGS__)
#define glCreateShader(...) GR_GL_COUNTED(Call, glCreateShader, __VA_ARGS__)
#define glCullFace(...) GR_GL_COUNTED(Call, glCullFace, __VA_ARGS__)
#define glDeleteBuffers(...) GR_GL_COUNTED(Call, glDeleteBuffers, __VA_ARGS__)
#define glDeleteFramebuffers(...) GR_GL_COUNTED(Call, glDeleteFramebuffers, __VA_ARGS__)
#define glDeleteProgram(...) GR_GL_COUNTED(Call, glDeleteProgram, __VA_ARGS__)
#define glDeleteRenderbuffers(...) GR_GL_COUNTED(Call, glDeleteRenderbuffers, __VA_ARGS__)
#define glDeleteShader(...) GR_GL_COUNTED(Call, glDeleteShader, __VA_ARGS__)
#define glDeleteTextures(...) GR_GL_COUNTED(Call, glDeleteTextures, __VA_ARGS__)
#define glDeleteVertexArrays(...) GR_GL_COUNTED(Call, glDeleteVertexArrays, __VA_ARGS__)
#define glDepthFunc(...) GR_GL_COUNTED(Call, glDepthFunc, __VA_ARGS__)
#define glDepthMask(...) GR_GL_COUNTED(Call, glDepthMask, __VA_ARGS__)
#define glDisable(...) GR_GL_COUNTED(Call, glDisable, __VA_ARGS__)
#define glDrawArrays(...) GR_GL_COUNTED(Draw, glDrawArrays, __VA_ARGS__)
// One draw however many instances it covers: 500 instances in one call add 1 to draws, not 500.
#define glDrawArraysInstanced(...) GR_GL_COUNTED(Draw, glDrawArraysInstanced, __VA_ARGS__)
#define glDrawBuffers(...) GR_GL_COUNTED(Call, glDrawBuffers, __VA_ARGS__)
#define glDrawElements(...) GR_GL_COUNTED(Draw, glDrawElements, __VA_ARGS__)
#define glDrawElementsInstanced(...) GR_GL_COUNTED(Draw, glDrawElementsInstanced, __VA_ARGS__)
// Setting a state that is already set counts too, so redundant changes show up in the total.
#define glEnable(...) GR_GL_COUNTED(Call, glEnable, __VA_ARGS__)
#define glEnableVertexAttribArray(...) GR_GL_COUNTED(Call, glEnableVertexAttribArray, __VA_ARGS__)
// The flush kind marks explicit requests to submit or finish work; waits that happen inside other
// calls are not seen here.
#define glFinish(...) GR_GL_COUNTED(Flush, glFinish, __VA_ARGS__)
#define glFlush(...) GR_GL_COUNTED(Flush, glFlush, __VA_ARGS__)
#define glFramebufferRenderbuffer(...) GR_GL_COUNTED(Call, glFramebufferRenderbuffer, __VA_ARGS__)
#define glFramebufferTexture2D(...) GR_GL_COUNTED(Call, glFramebufferTexture2D, __VA_ARGS__)
#define glFrontFace(...) GR_GL_COUNTED(Call, glFrontFace, __VA_ARGS__)
#define glGenBuffers(...) GR_GL_COUNTED(Call, glGenBuffers, __VA_ARGS__)
#define glGenFramebuffers(...) GR_GL_COUNTED(Call, glGenFramebuffers, __VA_ARGS__)
#define glGenRenderbuffers(...) GR_GL_COUNTED(Call, glGenRenderbuffers, __VA_ARGS__)
#define glGenTextures(...) GR_GL_COUNTED(Call, glGenTextures, __VA_ARGS__)
#define glGenVertexArrays(...) GR_GL_COUNTED(Call, glGenVertexArrays, __VA_ARGS__)
// A loop that empties the error queue adds one for each poll, including the last one that finds
// nothing.
#define glGetError(...) GR_GL_COUNTED(Call, glGetError, __VA_ARGS__)
#define glGetIntegerv(...) GR_GL_COUNTED(Call, glGetIntegerv, __VA_ARGS__)
#define glGetProgramInfoLog(...) GR_GL_COUNTED(Call, glGetProgramInfoLog, __VA_ARGS__)
#define glGetProgramiv(...) GR_GL_COUNTED(Call, glGetProgramiv, __VA_ARGS__)
#define glGetShaderInfoLog(...) GR_GL_COUNTED(Call, glGetShaderInfoLog, __VA_ARGS__)
#define glGetShaderiv(...) GR_GL_COUNTED(Call, glGetShaderiv, __VA_ARGS__)
#define glGetString(...) GR_GL_COUNTED(Call, glGetString, __VA_ARGS__)
#define glGetUniformLocation(...) GR_GL_COUNTED(Call, glGetUniformLocation, __VA_ARGS__)
#define glLinkProgram(...) GR_GL_COUNTED(Call, glLinkProgram, __VA_ARGS__)
// Data written through a mapped pointer is missing from uploads, because the mapping counts as a
// plain call.
#define glMapBufferRange(...) GR_GL_COUNTED(Call, glMapBufferRange, __VA_ARGS__)
#define glPixelStorei(...) GR_GL_COUNTED(Call, glPixelStorei, __VA_ARGS__)
#define glPolygonOffset(...) GR_GL_COUNTED(Call, glPolygonOffset, __VA_ARGS__)
#define glReadBuffer(...) GR_GL_COUNTED(Call, glReadBuffer, __VA_ARGS__)
// Can make the CPU wait for the GPU when reading into client memory, yet it does not appear in
// flushes.
#define glReadPixels(...) GR_GL_COUNTED(Call, glReadPixels, __VA_ARGS__)
#define glRenderbufferStorage(...) GR_GL_COUNTED(Call, glRenderbufferStorage, __VA_ARGS__)
#define glRenderbufferStorageMultisample(...) GR_GL_COUNTED(Call, glRenderbufferStorageMultisample, __VA_ARGS__)
#define glScissor(...) GR_GL_COUNTED(Call, glScissor, __VA_ARGS__)
#define glShaderSource(...) GR_GL_COUNTED(Call, glShaderSource, __VA_ARGS__)
#define glStencilFunc(...) GR_GL_COUNTED(Call, glStencilFunc, __VA_ARGS__)
// Texture data is left out of uploads, here and in glTexSubImage2D; that figure is about buffers.
#define glTexImage2D(...) GR_GL_COUNTED(Call, glTexImage2D, __VA_ARGS__)
#define glTexParameteri(...) GR_GL_COUNTED(Call, glTexParameteri, __VA_ARGS__)
#define glTexSubImage2D(...) GR_GL_COUNTED(Call, glTexSubImage2D, __VA_ARGS__)
#define glUniform1f(...) GR_GL_COUNTED(Call, glUniform1f, __VA_ARGS__)
#define glUniform1fv(...) GR_GL_COUNTED(Call, glUniform1fv, __VA_ARGS__)
#define glUniform1i(...) GR_GL_COUNTED(Call, glUniform1i, __VA_ARGS__)
#define glUniform2f(...) GR_GL_COUNTED(Call, glUniform2f, __VA_ARGS__)
#define glUniform3f(...) GR_GL_COUNTED(Call, glUniform3f, __VA_ARGS__)
#define glUniform4f(...) GR_GL_COUNTED(Call, glUniform4f, __VA_ARGS__)
#define glUniform4fv(...) GR_GL_COUNTED(Call, glUniform4fv, __VA_ARGS__)
#define glUniformMatrix4fv(...) GR_GL_COUNTED(Call, glUniformMatrix4fv, __VA_ARGS__)
#define glUnmapBuffer(...) GR_GL_COUNTED(Call, glUnmapBuffer, __VA_ARGS__)
#define glUseProgram(...) GR_GL_COUNTED(Call, glUseProgram, __VA_ARGS__)
#define glVertexAttrib4fv(...) GR_GL_COUNTED(Call, glVertexAttrib4fv, __VA_ARGS__)
#define glVertexAttribDivisor(...) GR_GL_COUNTED(Call, glVertexAttribDivisor, __VA_ARGS__)
#define glVertexAttribPointer(...) GR_GL_COUNTED(Call, glVertexAttribPointer, __VA_ARGS__)
// Like the others, this expands only where the name is followed by a parenthesis, so taking the
// function's address bypasses the counter. Writing ::glViewport(...) would not compile, because
// the scope operator would land in front of the expanded parenthesis.
#define glViewport(...) GR_GL_COUNTED(Call, glViewport, __VA_ARGS__)
