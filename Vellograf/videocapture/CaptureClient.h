#pragma once
// The steps of a capture graph, each on a fresh library call: a missing
// argument gives CAPTURE_E_FAIL before the library is asked; otherwise the
// library's own result.
#include "videocapture/CaptureLibrary.h"

int32_t QuerySourceMediaType(ICaptureLibrary* control, const std::wstring& link, uint32_t stream,
                             uint32_t mediaType, CaptureMediaTypePtr* out);
int32_t BuildSourceNode(ICaptureLibrary* control, const std::wstring& link, uint32_t stream, uint32_t mediaType,
                        const CaptureNodePtr& downstream, CaptureNodePtr* out);
int32_t BuildFileSinkNodes(ICaptureLibrary* control, std::vector<CaptureMediaTypePtr> compressed, std::wstring file,
                           std::vector<CaptureNodePtr>* out);
int32_t BuildSession(ICaptureLibrary* control, std::vector<CaptureNodePtr> sources, CaptureSessionPtr* out);
int32_t BuildSpreaderNode(ICaptureLibrary* control, const CaptureNodePtr& first, const CaptureNodePtr& second,
                          CaptureNodePtr* out);
// The compressed type is always asked for with mode value 50.
int32_t BuildCompressedMediaType(ICaptureLibrary* control, const CaptureEncoderFactoryPtr& factory,
                                 const CaptureMediaTypePtr& uncompressed, CaptureMediaTypePtr* out);
int32_t BuildEncoderNode(ICaptureLibrary* control, const CaptureEncoderFactoryPtr& factory,
                         const CaptureMediaTypePtr& uncompressed, uint32_t modeValue, const CaptureNodePtr& downstream,
                         CaptureNodePtr* out);

// The H.264 and AAC encoder factories, shared by every recorder of a run.
// Made once, by the first recorder; an attempt that failed is not repeated.
struct SCaptureEncoderFactories
{
    CaptureEncoderFactoryPtr h264;
    CaptureEncoderFactoryPtr aac;
    bool attempted = false;
};
SCaptureEncoderFactories& SharedEncoderFactories();
// Makes both factories (whatever was tried before): -1 without a control,
// else the result of the AAC step (or of the failing H.264 step).
int32_t OpenEncoderFactories(ICaptureLibrary* control);
