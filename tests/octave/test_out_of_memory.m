function test_out_of_memory ()
  % Memory exhausted at each stage of a call: the address space left to the
  % process grows by 2 MB from call to call, from less than the output needs
  % to more than the whole profile of a 1000 x 1000 image needs, so that the
  % allocations of the conversion, the sorts, the trees, the attribute images
  % and the planes each fail in some call. Every call ends in the right
  % profile or a message, the session goes on, and a second sweep leaves the
  % resident size where the first left it: losing the image, a tree or an
  % attribute image in each failing call would add up to tens of MB.
  %
  % The allocator maps every block of 64 kB or more on its own when run with
  % GLIBC_TUNABLES=glibc.malloc.mmap_threshold=65536 (as CTest does), so that
  % no allocation is served from memory kept from an earlier call and every
  % one meets the limit. AddressSanitizer maps its shadow memory on demand
  % and aborts under an address-space limit: the test is left out there.
  [status, ~] = system ("prlimit --version");
  if (status != 0 || ! isempty (strfind (getenv ("LD_PRELOAD"), "asan")))
    printf ("out-of-memory test skipped (no prlimit, or AddressSanitizer)\n");
    return;
  endif
  J = uint16 (mod ((1:1000)' * (1:1000), 251));
  expected = qorvel (J, "a", [10 100]);
  counts = sweep_limits (J, expected);  % the host's own caches reach their size
  before = process_status ("VmRSS");
  counts += sweep_limits (J, expected);
  growth = process_status ("VmRSS") - before;
  printf ("out of memory: %d calls refused by the host, %d inside the computation, %d computed; %+.1f MB\n",
          counts, growth / 2^20);
  assert (counts(2) > 0 && counts(3) > 0, "the limits missed the computation");
  assert (growth < 4 * 2^20, sprintf ("resident size grew by %.1f MB", growth / 2^20));
  assert (isequal (qorvel (J, "a", [10 100]), expected));
endfunction

% Counts of the calls refused by the host, of those that ran out of memory
% inside the computation, and of those computed.
function counts = sweep_limits (J, expected)
  m = qorvel_messages ();
  % The host's own allocations, of the output or of its working memory, may
  % fail first.
  host_messages = '^(qorvel: failed to allocate \d+ bytes of memory|out of memory or dimension)';
  counts = [0 0 0];
  for headroom = (0:2:40) * 2^20
    [message, q] = call_with_headroom (@() qorvel (J, "a", [10 100]), headroom);
    if (isempty (message))
      assert (isequal (q, expected), "a profile computed near the limit differs");
      counts(3)++;
    elseif (strcmp (message, ["qorvel: " m.out_of_memory]))
      counts(2)++;
    else
      assert (! isempty (regexp (message, host_messages, "once")), message);
      counts(1)++;
    endif
  endfor
endfunction

% The message and result of f () while the process may map headroom more
% bytes than it holds now.
function [message, result] = call_with_headroom (f, headroom)
  message = "";
  result = [];
  set_address_space_limit (sprintf ("%d", process_status ("VmSize") + headroom));
  try
    result = f ();
  catch err
    message = err.message;
  end_try_catch
  set_address_space_limit ("unlimited");
endfunction

% prlimit runs in a child that reports through a pipe: the child of a plain
% system () needs a stack mapped in this process, which the limit forbids.
function set_address_space_limit (limit)
  [status, output] = system (sprintf ("prlimit --pid %d --as=%s:", getpid (), limit));
  assert (status == 0, "prlimit failed: %s", output);
endfunction

