/*
 * Thin steps that wire up a capture graph through ICaptureLibrary, checking the arguments before
 * each call. A node is given its downstream neighbour when it is made, so a graph is built
 * backwards: compressed types and file nodes first, then encoders, spreaders and sources, and at
 * last the session. The encoder factories sit in one shared object that OpenEncoderFactories
 * fills. Callers must look at the result code before using what an out parameter holds.
 */
#include "videocapture/CaptureClient.h"

int32_t QuerySourceMediaType(ICaptureLibrary* control, const std::wstring& link, uint32_t stream,
                             uint32_t mediaType, CaptureMediaTypePtr* out)
{
    if (control == nullptr || out == nullptr || link.empty())
        return CAPTURE_E_FAIL;
    // The GStreamer library answers an unknown link, stream or type number with
    // CAPTURE_E_INVALIDARG, so that case stays distinct from the missing argument above.
    return control->GetSourceOutputMediaType(link, stream, mediaType, *out);
}

int32_t BuildSourceNode(ICaptureLibrary* control, const std::wstring& link, uint32_t stream, uint32_t mediaType,
                        const CaptureNodePtr& downstream, CaptureNodePtr* out)
{
    if (control == nullptr || out == nullptr || downstream == nullptr || link.empty())
        return CAPTURE_E_FAIL;
    return control->CreateSourceNode(link, stream, mediaType, downstream, *out);
}

int32_t BuildFileSinkNodes(ICaptureLibrary* control, std::vector<CaptureMediaTypePtr> compressed, std::wstring file,
                           std::vector<CaptureNodePtr>* out)
{
    if (control == nullptr || out == nullptr || compressed.empty())
        return CAPTURE_E_FAIL;
    // Emptied before the library is asked, so a failed call leaves no nodes of an earlier graph in
    // the caller's list.
    out->clear();
    std::vector<CaptureNodePtr> nodes;
    const int32_t result = control->CreateFileOutputNodes(compressed, file, nodes);
    if (CaptureFailed(result))
        return result;
    // Exactly one node per type, in the same order.
    for (size_t i = 0; i < compressed.size() && i < nodes.size(); ++i)
        out->push_back(nodes[i]);
    return result;
}

int32_t BuildSession(ICaptureLibrary* control, std::vector<CaptureNodePtr> sources, CaptureSessionPtr* out)
{
    if (control == nullptr || out == nullptr || sources.empty())
        return CAPTURE_E_FAIL;
    return control->CreateSession(sources, *out);
}

int32_t BuildSpreaderNode(ICaptureLibrary* control, const CaptureNodePtr& first, const CaptureNodePtr& second,
                          CaptureNodePtr* out)
{
    if (control == nullptr || out == nullptr || first == nullptr || second == nullptr)
        return CAPTURE_E_FAIL;
    return control->CreateSpreaderNode({first, second}, *out);
}

int32_t BuildCompressedMediaType(ICaptureLibrary* control, const CaptureEncoderFactoryPtr& factory,
                                 const CaptureMediaTypePtr& uncompressed, CaptureMediaTypePtr* out)
{
    if (control == nullptr || factory == nullptr || uncompressed == nullptr || out == nullptr)
        return CAPTURE_E_FAIL;
    // The last 0 is the index, and the GStreamer library refuses any other. It ignores the mode
    // value in this step; quality is set by the encoder node.
    return control->CreateCompressedMediaType(factory, uncompressed, 50, 0, *out);
}

int32_t BuildEncoderNode(ICaptureLibrary* control, const CaptureEncoderFactoryPtr& factory,
                         const CaptureMediaTypePtr& uncompressed, uint32_t modeValue, const CaptureNodePtr& downstream,
                         CaptureNodePtr* out)
{
    if (control == nullptr || factory == nullptr || uncompressed == nullptr || downstream == nullptr ||
        out == nullptr)
        return CAPTURE_E_FAIL;
    return control->CreateEncoderNode(factory, uncompressed, modeValue, 0, downstream, *out);
}

SCaptureEncoderFactories& SharedEncoderFactories()
{
    // Constructed on the first call, so it does not depend on the order in which statics of other
    // files are set up.
    static SCaptureEncoderFactories factories;
    return factories;
}

int32_t OpenEncoderFactories(ICaptureLibrary* control)
{
    if (control == nullptr)
        return -1;
    SCaptureEncoderFactories& shared = SharedEncoderFactories();
    // Set before either factory is made, so that a failed attempt counts as an attempt too.
    shared.attempted = true;
    int32_t result = control->CreateEncoderFactory(ECaptureEncoder::H264, shared.h264);
    if (CaptureFailed(result))
        return result;
    // Reached only with H.264 in place; if this step fails, shared.h264 stays set.
    return control->CreateEncoderFactory(ECaptureEncoder::AAC, shared.aac);
}
