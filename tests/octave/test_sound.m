function test_sound ()
  % Where the interface leaves a fault open, the plug-in stays sound: it
  % releases the strings it reads, reads sparse scalars within their storage,
  % refuses images and threshold counts beyond its limits with a message,
  % survives allocation failures, and lets the host's own errors through.
  I = uint8 ([3 1 4 1; 5 9 2 6; 5 3 5 8]);
  L = [1 2 5];

  %% The texts read from inputs 2 and 5 are released on every path: 400
  %% calls with 1 MB strings leave the resident size alone (the leak would
  %% be 400 MB).
  big = repmat ("x", 1, 2^20);
  before = process_status ("VmRSS");
  for k = 1:200
    expect_error (@() qorvel (I, big, L), "Attribute not supported.");
    evalc ("expect_error (@() qorvel (I, 'a', L, int32 (4), big), 'Input 4 has to be either a scalar double or empty.');");
  endfor
  growth = process_status ("VmRSS") - before;
  % AddressSanitizer keeps up to 256 MB of freed blocks in quarantine, so the
  % resident size says nothing there.
  if (! asan_preloaded ())
    assert (growth < 100 * 2^20, sprintf ("resident size grew by %d MB", round (growth / 2^20)));
  endif

  %% A sparse scalar connectivity is read by its value; sparse(0) stores none.
  assert (isequal (qorvel (I, "a", L, sparse (8)), qorvel (I, "a", L, 8)));
  assert (isequal (qorvel (I, "a", L, sparse (4.9)), qorvel (I, "a", L, 4)));
  assert (isequal (qorvel (I, "a", L, sparse (0)), qorvel (I, "a", L, 4)));
  expect_error (@() qorvel (I, "a", L, sparse (6)),
                "This value of connectivity does not match any connectivity rule for 2d images.");
  assert (! isequal (qorvel (I, "a", L, 4), qorvel (I, "a", L, 8)), "fixture: connectivities differ");

  %% A sparse threshold row is refused, whatever its attribute.
  for attribute = {"a", "d", "i", "s"}
    expect_error (@() qorvel (I, attribute{1}, sparse ([1 0 3])), "Input 3 has to be a 1xN array of double.");
  endfor

  %% Extents: 32765 rows or columns fit the site coordinates, 32766 do not.
  too_large = "Input 1 is too large: at most 32765 rows and 32765 columns are supported.";
  row = int8 (mod (0:32764, 7));
  q = qorvel (row, "a", 3);
  assert (isequal (size (q), [1 32765 3]) && isequal (q(:, :, 2), row));
  q = qorvel (row', "d", 3, 8);
  assert (isequal (size (q), [32765 1 3]) && isequal (q(:, :, 2), row'));
  expect_error (@() qorvel (zeros (1, 32766, "int8"), "a", 1), too_large);
  expect_error (@() qorvel (zeros (32766, 1, "uint64"), "a", 1), too_large);
  % An oversized image is refused before it is converted or any output is
  % made: the call is quick and its peak memory stays far below the 64 MB of
  % the image (converting it and creating three planes would take 256 MB).
  for shape = {[32766 2048], [2048 32766]}
    J = zeros (shape{1}, "uint8");
    [message, seconds, peak_growth] = measured_call (@() qorvel (J, "a", 1));
    assert (message, ["qorvel: " too_large]);
    assert (seconds < 0.5, sprintf ("%s image refused after %.2f s", mat2str (shape{1}), seconds));
    assert (peak_growth < 8 * 2^20,
            sprintf ("%s image: peak memory grew by %.1f MB", mat2str (shape{1}), peak_growth / 2^20));
  endfor
  clear J;

  %% Threshold counts: 2N+1 planes must fit a signed 32-bit dimension. A
  %% range holds no data until read, and the count is checked before any is.
  expect_error (@() qorvel (int8 (1), "a", 1:2^30),
                "Input 3 has too many values: at most 1073741823 thresholds are supported.");

  %% An output that cannot be allocated fails the call with a message, and the
  %% host goes on. Octave names the size it could not allocate; a host whose
  %% allocation returns null gets the plug-in's own message.
  err = call_error (@() qorvel (zeros (1000, 1000, "int8"), "a", 1:1e9));
  assert (! isempty (regexp (err, '^qorvel: failed to allocate 2000000001000000 bytes of memory$', "once"))
          || strcmp (err, "qorvel: Out of memory: the profile could not be computed."), err);
  assert (isequal (size (qorvel (I, "a", L)), [3 4 7]));

  %% Memory exhausted inside the computation: the threshold vector cannot
  %% grow under an address-space limit that still leaves room for the output
  %% and the host's copy of the thresholds. The call ends with a message and
  %% the host goes on.
  % AddressSanitizer maps its shadow memory on demand and aborts under such
  % a limit: the case is left out when it is preloaded.
  [status, ~] = system ("prlimit --version");
  if (status == 0 && ! asan_preloaded ())
    n = 2^24;
    T = 1:n;
    T(1) = 1;  % a full array, not a range
    limit = process_status ("VmSize") + 12 * n;
    system (sprintf ("prlimit --pid %d --as=%d:", getpid (), limit));
    err = call_error (@() qorvel (int8 (1), "d", T));
    system (sprintf ("prlimit --pid %d --as=unlimited:", getpid ()));
    assert (strcmp (err, "qorvel: Out of memory: the profile could not be computed."), err);
    assert (isequal (size (qorvel (I, "d", L)), [3 4 7]));
  else
    printf ("out-of-memory case skipped (no prlimit, or AddressSanitizer)\n");
  endif

  %% The engine raises the unknown rule through the host; that error passes
  %% the exception boundary untouched.
  evalc ("err = call_error (@() qorvel (I, 'a', L, 4, 'Min'));");
  assert (err, "qorvel: The filtering rule must be one of the following strings: 'min', 'max', 'direct', 'sub'.");
  printf ("sound behaviour: ok\n");
endfunction

function yes = asan_preloaded ()
  yes = ! isempty (strfind (getenv ("LD_PRELOAD"), "asan"));
endfunction

function message = call_error (f)
  message = "";
  try
    f ();
  catch err
    message = err.message;
  end_try_catch
endfunction

function expect_error (f, expected)
  message = call_error (f);
  assert (message, ["qorvel: " expected]);
endfunction

% The message of f () ("" if none), its time, and how far the process's peak
% resident size rose above its resident size at the start.
function [message, seconds, peak_growth] = measured_call (f)
  clear_refs = fopen ("/proc/self/clear_refs", "w");
  assert (clear_refs >= 0, "cannot reset the peak resident size");
  fprintf (clear_refs, "5");  % the peak starts again from the resident size
  fclose (clear_refs);
  before = process_status ("VmRSS");
  started = tic ();
  message = call_error (f);
  seconds = toc (started);
  peak_growth = process_status ("VmHWM") - before;
endfunction

